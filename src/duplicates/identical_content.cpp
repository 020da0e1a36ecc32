#include "duplicates/identical_content.hpp"

#include <tbb/global_control.h>
#include <tbb/info.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <optional>
#include <span>
#include <tuple>

#include "duplicates/byte_comparison.hpp"
#include "duplicates/set_digests.hpp"
#include "platform/open_files.hpp"

namespace pelmora::duplicates {

namespace {

// Files kept open between their first block and the rest (all threads
// together), so a file that can still match is not opened twice; beyond this
// a file is closed and opened again.
constexpr int kKeptOpen = 128;

// Files up to this long are read whole at once instead of their first and
// last blocks: one read where there would be two.
constexpr size_t kReadWholeBytes = 4 * kFirstBlockBytes;

// Threads reading at once, at least.
constexpr int kReadersAtLeast = 8;

// A set found by comparison, with its digest once known.
struct Found {
    IdenticalSet set;
    bool digested = false;
};

// One distinct file to read: the paths of one size that name the same file
// (same device and inode) share it.
struct Unit {
    size_t shown = 0;                 // the candidate it is listed under
    size_t read_from = 0;             // the candidate it is opened through
    bool read = false;                // its first and last blocks were read
    Hash128 head{};                   // hash of the first block (of the whole, for files of one block)
    Hash128 tail{};                   // hash of the last block, for files beyond one block
    std::optional<ContentFile> open;  // the file, still open after its first block
    bool kept = false;                // holds one of the places among the kept files
    FileFacts facts;                  // read on opening, before any content
    uint64_t counted = 0;             // leading bytes counted in the progress figures
    bool in_figures = false;          // its bytes are among the bytes to read of the progress
    const ContentPrint* known = nullptr;  // its print, known without reading
    bool opened = false;                  // its content was read in this scan
    Hash128 raw_head{};                   // head and tail as read, before the test seam
    Hash128 raw_tail{};

    auto key() const { return std::tie(head, tail); }
};

// What was read of one file, to be learnt once the sets' digests are known.
struct Reading {
    size_t shown = 0;
    FileFacts facts;
    ContentPrint print;
    bool was_known = false;  // the print came from the ledger: only a new digest is news
};

// The positions [begin, end) in the size-sorted order of one size shared by
// two or more paths.
struct SizeRun {
    size_t begin = 0;
    size_t end = 0;
    uint64_t size = 0;
};

class Scan {
public:
    Scan(const std::vector<Candidate>& candidates, const ScanControl& control, FastHashSeam seam,
         PrintLedger* ledger)
        : candidates_(candidates), control_(control), seam_(seam), ledger_(ledger), order_(size_order()) {}

    std::vector<IdenticalSet> run() {
        std::vector<SizeRun> runs = shared_sizes();
        // Largest files first, so the last run settled does not leave the other cores idle.
        std::ranges::stable_sort(runs, std::ranges::greater{}, &SizeRun::size);
        if (ledger_ && ledger_->look_up) look_up(runs);
        // Known before any reading, so the figure does not grow while reading.
        if (control_.progress) {
            for (const SizeRun& run : runs) {
                std::vector<Unit> units = units_of(run);
                if (units.size() < 2) continue;
                for (const Unit& unit : units) {
                    if (!known_.contains(unit.read_from)) control_.progress->to_hash(run.size);
                }
            }
        }
        std::vector<std::vector<Found>> found(runs.size());
        const int readers = reading_threads();
        tbb::global_control allow(tbb::global_control::max_allowed_parallelism, static_cast<size_t>(readers));
        tbb::task_arena(readers).execute([&] {
            tbb::parallel_for(size_t{0}, runs.size(), [&](size_t r) {
                if (!control_.stopped()) found[r] = settle(runs[r]);
            });
        });

        std::vector<Found> sets;
        for (auto& some : found) {
            for (auto& set : some) sets.push_back(std::move(set));
        }
        std::ranges::sort(sets, {}, [](const Found& f) { return f.set.members.front().candidate; });
        std::vector<IdenticalSet> named_sets = named(std::move(sets));
        if (ledger_ && !control_.stopped()) tell(named_sets, loner_digests());
        return named_sets;
    }

private:
    // The sets with their SHA-256. Files found changed on the way leave their
    // set; a set none of whose files still reads as it was, or left with
    // fewer than two files, is dropped.
    std::vector<IdenticalSet> named(std::vector<Found> found) const {
        if (control_.stopped()) return {};
        std::vector<size_t> undigested;
        std::vector<std::vector<DigestSource>> sources;
        for (size_t f = 0; f < found.size(); ++f) {
            if (found[f].digested) continue;
            undigested.push_back(f);
            std::vector<DigestSource>& of_set = sources.emplace_back();
            for (const IdenticalMember& member : found[f].set.members)
                of_set.push_back({.walked = &candidates_[member.candidate], .facts = member.facts});
        }
        std::vector<SetDigest> digests = shared_digests(sources, control_);
        for (size_t u = 0; u < undigested.size(); ++u) {
            Found& f = found[undigested[u]];
            if (!digests[u].digest) continue;
            f.set.digest = *digests[u].digest;
            f.set.members.erase(f.set.members.begin(),
                                f.set.members.begin() + static_cast<std::ptrdiff_t>(digests[u].changed));
            f.digested = true;
        }
        std::vector<IdenticalSet> kept;
        for (Found& f : found) {
            if (f.digested && f.set.members.size() >= 2) kept.push_back(std::move(f.set));
        }
        return kept;
    }

    // The prints the ledger knows, by the candidate a file is read from;
    // filled before the reading starts, only read afterwards.
    void look_up(const std::vector<SizeRun>& runs) {
        std::vector<const Candidate*> files;
        for (const SizeRun& run : runs) {
            std::vector<Unit> units = units_of(run);
            if (units.size() < 2) continue;
            for (const Unit& unit : units) files.push_back(&candidates_[unit.read_from]);
        }
        known_.reserve(files.size());
        ledger_->look_up(files, [&](size_t i, ContentPrint print) {
            known_.emplace(static_cast<size_t>(files[i] - candidates_.data()), std::move(print));
        });
    }

    // The digests of files read whole that matched no other, for the store
    // only: remembered, they spare the next scan comparing them again. They
    // were read a moment ago, so reading them once more costs little.
    std::unordered_map<size_t, Digest> loner_digests() {
        std::unordered_map<size_t, Digest> digests;
        if (!ledger_->learn || loners_.empty()) return digests;
        std::vector<std::vector<DigestSource>> sources;
        for (const Loner& loner : loners_)
            sources.push_back({{.walked = &candidates_[loner.shown], .facts = loner.facts}});
        std::vector<SetDigest> found = shared_digests(sources, control_);
        for (size_t l = 0; l < loners_.size(); ++l) {
            if (found[l].digest && found[l].changed == 0) digests.emplace(loners_[l].shown, *found[l].digest);
        }
        return digests;
    }

    // Tells the ledger what was read, with the digest of the set a file ended in.
    void tell(const std::vector<IdenticalSet>& sets, const std::unordered_map<size_t, Digest>& loners) {
        std::unordered_map<size_t, const Digest*> digest_of;
        for (const IdenticalSet& set : sets) {
            for (const IdenticalMember& member : set.members) digest_of.emplace(member.candidate, &set.digest);
        }
        for (const auto& [shown, digest] : loners) digest_of.emplace(shown, &digest);
        ledger_->files_read += files_read_.load();
        ledger_->files_from_store += files_from_store_.load();
        if (!ledger_->learn) return;
        for (Reading& reading : readings_) {
            auto digest = digest_of.find(reading.shown);
            if (digest != digest_of.end()) reading.print.digest = *digest->second;
            // A file whose print was known gains only a digest.
            if (reading.was_known && !reading.print.digest) continue;
            ledger_->learn(reading.facts, reading.print);
        }
    }

    const std::vector<Candidate>& candidates_;
    const ScanControl& control_;
    FastHashSeam seam_;
    PrintLedger* ledger_;
    std::vector<size_t> order_;
    std::unordered_map<size_t, ContentPrint> known_;
    std::mutex readings_mu_;
    std::vector<Reading> readings_;
    // Files read whole in a comparison that matched none of the others.
    struct Loner {
        size_t shown = 0;
        FileFacts facts;
    };
    std::vector<Loner> loners_;  // guarded by readings_mu_
    std::atomic<uint64_t> files_read_{0};
    std::atomic<uint64_t> files_from_store_{0};
    std::atomic<int> keep_open_left_{kept_open_most()};

    // A quarter of the open-file limit at most.
    static int kept_open_most() {
        return static_cast<int>(std::min<uint64_t>(kKeptOpen, platform::open_file_limit() / 4));
    }

    // Reading waits on the disk far more than it computes when the files are
    // not cached yet: more reads in flight than cores keep it busy. But no
    // more than half the open-file limit leaves room for beside the kept
    // files: a file that cannot be opened would drop out of its set.
    static int reading_threads() {
        const uint64_t half = platform::open_file_limit() / 2;
        const uint64_t kept = static_cast<uint64_t>(kept_open_most());
        const uint64_t room = half > kept ? (half - kept) / kMostOpenPerComparison : 0;
        const int wanted = std::max(kReadersAtLeast, tbb::info::default_concurrency());
        return static_cast<int>(std::clamp<uint64_t>(room, 1, static_cast<uint64_t>(wanted)));
    }

    static std::span<char> thread_buffer() {
        thread_local std::unique_ptr<char[]> buffer(new char[kReadWholeBytes]);
        return {buffer.get(), kReadWholeBytes};
    }

    Hash128 seen(const Hash128& hash) const { return seen_through(seam_, hash); }

    static bool same_file(const Candidate& a, const Candidate& b) {
        return a.inode != 0 && a.inode == b.inode && a.device == b.device;
    }

    // Candidate positions sorted by size, paths of one file next to each
    // other, then discovery order.
    std::vector<size_t> size_order() const {
        std::vector<size_t> order(candidates_.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::ranges::sort(order, [&](size_t a, size_t b) {
            const Candidate& x = candidates_[a];
            const Candidate& y = candidates_[b];
            if (x.size != y.size) return x.size < y.size;
            bool x_known = x.inode != 0, y_known = y.inode != 0;
            if (x_known != y_known) return x_known;
            if (x_known && (x.device != y.device || x.inode != y.inode)) {
                return x.device != y.device ? x.device < y.device : x.inode < y.inode;
            }
            return a < b;
        });
        return order;
    }

    std::vector<SizeRun> shared_sizes() const {
        std::vector<SizeRun> runs;
        for (size_t begin = 0; begin < order_.size();) {
            uint64_t size = candidates_[order_[begin]].size;
            size_t end = begin;
            while (end < order_.size() && candidates_[order_[end]].size == size) ++end;
            if (end - begin >= 2) runs.push_back({begin, end, size});
            begin = end;
        }
        return runs;
    }

    // The first candidate among the positions [begin, end) that `good` accepts,
    // or the first of all when none does.
    template <class Good>
    size_t first_of(size_t begin, size_t end, Good good) const {
        for (size_t p = begin; p < end; ++p) {
            if (good(candidates_[order_[p]])) return order_[p];
        }
        return order_[begin];
    }

    std::vector<Unit> units_of(const SizeRun& run) const {
        std::vector<Unit> units;
        for (size_t i = run.begin; i < run.end;) {
            size_t j = i + 1;
            while (j < run.end && same_file(candidates_[order_[i]], candidates_[order_[j]])) ++j;
            Unit& unit = units.emplace_back();
            unit.shown = first_of(i, j, [](const Candidate& c) { return !c.is_link && !c.under_link; });
            unit.read_from = first_of(i, j, [](const Candidate& c) { return !c.is_link; });
            i = j;
        }
        return units;
    }

    // Reads, compares and sets aside what one size's files have in common.
    std::vector<Found> settle(const SizeRun& run) {
        std::vector<Unit> units = units_of(run);
        // Paths of one file alone (a folder reached twice) need no reading.
        if (units.size() < 2) return {};
        tbb::parallel_for(size_t{0}, units.size(), [&](size_t u) { read_first_blocks(units[u]); });
        std::vector<std::vector<Unit*>> alike;
        std::vector<bool> may_match(units.size(), false);
        if (!control_.stopped()) {
            for_each_shared_hash(units, [&](std::span<Unit* const> same) {
                alike.emplace_back(same.begin(), same.end());
                for (const Unit* unit : same) may_match[static_cast<size_t>(unit - units.data())] = true;
            });
        }
        // Files that match nothing give their places among the kept files to the others.
        for (size_t u = 0; u < units.size(); ++u) {
            if (!may_match[u]) close_kept(units[u]);
        }
        std::vector<std::vector<Found>> found(alike.size());
        tbb::parallel_for(size_t{0}, alike.size(), [&](size_t a) { found[a] = resolve(alike[a]); });
        for (Unit& unit : units) close_kept(unit);
        if (control_.progress) {
            for (const Unit& unit : units) {
                if (unit.in_figures) control_.progress->not_hashed(run.size - unit.counted);
            }
        }
        if (control_.stopped()) return {};
        if (ledger_ && ledger_->learn) keep_readings(units);
        std::vector<Found> sets;
        for (auto& some : found) {
            for (auto& set : some) sets.push_back(std::move(set));
        }
        return sets;
    }

    // The sets among units whose first and last blocks agree. Units whose
    // digest is known group by it; the others are compared byte for byte,
    // with one unit of each known digest standing for its group.
    std::vector<Found> resolve(const std::vector<Unit*>& same) {
        std::map<Digest, std::vector<Unit*>> by_digest;
        std::vector<Unit*> to_compare;
        for (Unit* unit : same) {
            if (unit->known && unit->known->digest) {
                by_digest[*unit->known->digest].push_back(unit);
            } else if (!unit->known || open_known(*unit)) {
                to_compare.push_back(unit);
            }
        }
        // Stands for its group in the comparison: a unit that still opens as it was.
        std::unordered_map<const Unit*, const Digest*> stands_for;
        if (!to_compare.empty()) {
            for (auto& [digest, units] : by_digest) {
                auto lead = std::ranges::find_if(units, [&](Unit* unit) { return open_known(*unit); });
                if (lead == units.end()) continue;
                to_compare.push_back(*lead);
                stands_for.emplace(*lead, &digest);
            }
        }
        std::vector<Found> sets;
        if (to_compare.size() >= 2) sets = compare_bytes(to_compare);
        if (ledger_ && ledger_->learn) note_loners(to_compare, stands_for, sets);
        std::map<const Digest*, Found*> joined;
        for (Found& found : sets) {
            for (const IdenticalMember& member : found.set.members) {
                for (const auto& [unit, digest] : stands_for) {
                    if (unit->shown == member.candidate) joined[digest] = &found;
                }
            }
        }
        std::vector<Found> own;
        own.reserve(by_digest.size());  // pointers into it are kept below
        for (auto& [digest, units] : by_digest) {
            auto into = joined.find(&digest);
            Found* set = into != joined.end() ? into->second : &own.emplace_back();
            for (Unit* unit : units) {
                const bool compared = stands_for.contains(unit);
                if (compared && into != joined.end()) continue;  // already a member
                if (!compared) settle_as_walked(*unit);
                set->set.members.push_back({.candidate = unit->shown, .facts = unit->facts});
            }
            std::ranges::sort(set->set.members, {}, &IdenticalMember::candidate);
            set->set.digest = digest;
            set->digested = true;
        }
        for (Found& found : own) {
            if (found.set.members.size() >= 2) sets.push_back(std::move(found));
        }
        return sets;
    }

    // The units compared that ended in no set (a group's stand-in has its digest already).
    void note_loners(const std::vector<Unit*>& compared,
                     const std::unordered_map<const Unit*, const Digest*>& stands_for,
                     const std::vector<Found>& sets) {
        if (compared.size() < 2) return;
        std::vector<size_t> in_sets;
        for (const Found& found : sets) {
            for (const IdenticalMember& member : found.set.members) in_sets.push_back(member.candidate);
        }
        // Sorted: a size may hold many thousands of copies of one content.
        std::ranges::sort(in_sets);
        std::vector<Loner> loners;
        for (const Unit* unit : compared) {
            if (stands_for.contains(unit) || std::ranges::binary_search(in_sets, unit->shown)) continue;
            loners.push_back({.shown = unit->shown, .facts = unit->facts});
        }
        std::lock_guard lock(readings_mu_);
        for (Loner& loner : loners) loners_.push_back(std::move(loner));
    }

    // A unit known from its print, opened (and closed again) to be compared:
    // still the file the walk saw, unchanged since.
    bool open_known(Unit& unit) {
        const Candidate& file = candidates_[unit.read_from];
        auto opened = open_as_walked(file);
        if (!opened || opened->facts.ctime_ns != file.ctime_ns || opened->facts.mtime_ns != file.mtime_ns)
            return false;
        unit.facts = opened->facts;
        unit.opened = true;
        files_from_store_.fetch_sub(1);
        files_read_.fetch_add(1);
        if (control_.progress) control_.progress->file_read_after_all();
        unit.in_figures = true;
        if (control_.progress) control_.progress->to_hash(file.size);
        return true;
    }

    // A unit known from its print and never opened is the file as the walk
    // saw it: the print was stored for exactly that state, so the walk's
    // facts are its facts (no second look at a path per file, which on a
    // large tree cost as much as the walk).
    void settle_as_walked(Unit& unit) const {
        if (!unit.opened) unit.facts = walked_facts(candidates_[unit.read_from]);
    }

    // What this size's reading taught, for the ledger once the digests are known.
    void keep_readings(const std::vector<Unit>& units) {
        std::vector<Reading> readings;
        for (const Unit& unit : units) {
            if (unit.known) {
                if (unit.opened && !unit.known->digest)
                    readings.push_back({.shown = unit.shown, .facts = unit.facts, .print = *unit.known, .was_known = true});
            } else if (unit.read) {
                readings.push_back({.shown = unit.shown,
                                    .facts = unit.facts,
                                    .print = {.head = unit.raw_head, .tail = unit.raw_tail, .digest = std::nullopt},
                                    .was_known = false});
            }
        }
        std::lock_guard lock(readings_mu_);
        for (Reading& reading : readings) readings_.push_back(std::move(reading));
    }

    // The sets of byte-identical content among units whose first and last blocks agree.
    std::vector<Found> compare_bytes(const std::vector<Unit*>& same) {
        std::vector<ReadFile> files;
        for (Unit* unit : same) {
            files.push_back({.walked = &candidates_[unit->read_from],
                             .facts = unit->facts,
                             .open = std::move(unit->open),
                             .counted = unit->counted});
            unit->open.reset();
        }
        std::vector<EqualFiles> equal = split_by_bytes(files, control_, seam_);
        for (size_t f = 0; f < files.size(); ++f) {
            same[f]->counted = files[f].counted;
            // The comparison closed it; its place among the kept files is free again.
            if (same[f]->kept) {
                same[f]->kept = false;
                keep_open_left_.fetch_add(1);
            }
        }
        std::vector<Found> sets;
        for (const EqualFiles& set_files : equal) {
            Found& found = sets.emplace_back();
            for (size_t f : set_files.files)
                found.set.members.push_back({.candidate = same[f]->shown, .facts = same[f]->facts});
            std::ranges::sort(found.set.members, {}, &IdenticalMember::candidate);
            if (set_files.digest) {
                found.set.digest = *set_files.digest;
                found.digested = true;
            }
        }
        return sets;
    }

    void count(Unit& unit, uint64_t bytes) {
        unit.counted += bytes;
        if (control_.progress) control_.progress->hashed(bytes);
    }

    void read_first_blocks(Unit& unit) {
        if (control_.stopped()) return;
        if (auto known = known_.find(unit.read_from); known != known_.end()) {
            unit.known = &known->second;
            unit.head = seen(unit.known->head);
            unit.tail = seen(unit.known->tail);
            unit.read = true;
            files_from_store_.fetch_add(1);
            if (control_.progress) control_.progress->file_from_store();
            return;
        }
        unit.in_figures = true;
        const Candidate& file = candidates_[unit.read_from];
        auto opened = open_as_walked(file);
        if (!opened) return;
        unit.facts = opened->facts;
        unit.opened = true;
        files_read_.fetch_add(1);
        if (control_.progress) control_.progress->file_read();
        std::span<char> buffer = thread_buffer();
        // A short file comes in with one read; a longer one gives its first
        // and last blocks, so copies that differ only near the end (an edited
        // trailer, a re-saved tag) part here without being read whole.
        const bool whole = file.size <= buffer.size();
        std::span<char> head = buffer.first(static_cast<size_t>(whole ? file.size : kFirstBlockBytes));
        if (!opened->in.read_at(0, head)) return;
        count(unit, head.size());
        head = head.first(std::min(head.size(), kFirstBlockBytes));
        unit.raw_head = fast_hash(head.data(), head.size());
        unit.head = seen(unit.raw_head);
        if (file.size > kFirstBlockBytes) {
            const size_t tail_bytes =
                static_cast<size_t>(std::min<uint64_t>(file.size - kFirstBlockBytes, kFirstBlockBytes));
            std::span<char> tail =
                whole ? buffer.subspan(static_cast<size_t>(file.size) - tail_bytes, tail_bytes)
                      : buffer.first(tail_bytes);
            if (!whole && !opened->in.read_at(file.size - tail_bytes, tail)) return;
            unit.raw_tail = fast_hash(tail.data(), tail.size());
            unit.tail = seen(unit.raw_tail);
        }
        unit.read = true;
        if (keep_open_left_.fetch_sub(1) > 0) {
            unit.open = std::move(opened->in);
            unit.kept = true;
        } else {
            keep_open_left_.fetch_add(1);
        }
    }

    void close_kept(Unit& unit) {
        unit.open.reset();
        if (!unit.kept) return;
        unit.kept = false;
        keep_open_left_.fetch_add(1);
    }

    // Calls `each(units)` for every hash that two or more distinct files
    // share among the units that were read.
    template <class F>
    static void for_each_shared_hash(std::vector<Unit>& units, F each) {
        std::vector<Unit*> read;
        for (Unit& unit : units) {
            if (unit.read) read.push_back(&unit);
        }
        std::ranges::stable_sort(read, {}, &Unit::key);
        for (size_t i = 0; i < read.size();) {
            size_t j = i;
            while (j < read.size() && read[j]->key() == read[i]->key()) ++j;
            if (j - i >= 2) each(std::span<Unit* const>(read).subspan(i, j - i));
            i = j;
        }
    }
};

}  // namespace

std::vector<IdenticalSet> find_identical_content(const std::vector<Candidate>& candidates,
                                                 const ScanControl& control, FastHashSeam seam,
                                                 PrintLedger* ledger) {
    return Scan(candidates, control, seam, ledger).run();
}

}  // namespace pelmora::duplicates
