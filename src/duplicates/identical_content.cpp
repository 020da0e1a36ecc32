#include "duplicates/identical_content.hpp"

#include <tbb/global_control.h>
#include <tbb/info.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <memory>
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

    auto key() const { return std::tie(head, tail); }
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
    Scan(const std::vector<Candidate>& candidates, const ScanControl& control, FastHashSeam seam)
        : candidates_(candidates), control_(control), seam_(seam), order_(size_order()) {}

    std::vector<IdenticalSet> run() {
        std::vector<SizeRun> runs = shared_sizes();
        // Largest files first, so the last run settled does not leave the other cores idle.
        std::ranges::stable_sort(runs, std::ranges::greater{}, &SizeRun::size);
        // Known before any reading, so the figure does not grow while reading.
        if (control_.progress) {
            for (const SizeRun& run : runs) {
                const size_t units = units_of(run).size();
                if (units >= 2) control_.progress->to_hash(run.size * units);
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
        return named(std::move(sets));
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

    const std::vector<Candidate>& candidates_;
    const ScanControl& control_;
    FastHashSeam seam_;
    std::vector<size_t> order_;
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
        tbb::parallel_for(size_t{0}, alike.size(), [&](size_t a) { found[a] = compare_bytes(alike[a]); });
        for (Unit& unit : units) close_kept(unit);
        if (control_.progress) {
            for (const Unit& unit : units) control_.progress->not_hashed(run.size - unit.counted);
        }
        if (control_.stopped()) return {};
        std::vector<Found> sets;
        for (auto& some : found) {
            for (auto& set : some) sets.push_back(std::move(set));
        }
        return sets;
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
        const Candidate& file = candidates_[unit.read_from];
        auto opened = open_as_walked(file);
        if (!opened) return;
        unit.facts = opened->facts;
        std::span<char> buffer = thread_buffer();
        // A short file comes in with one read; a longer one gives its first
        // and last blocks, so copies that differ only near the end (an edited
        // trailer, a re-saved tag) part here without being read whole.
        const bool whole = file.size <= buffer.size();
        std::span<char> head = buffer.first(static_cast<size_t>(whole ? file.size : kFirstBlockBytes));
        if (!opened->in.read_at(0, head)) return;
        count(unit, head.size());
        head = head.first(std::min(head.size(), kFirstBlockBytes));
        unit.head = seen(fast_hash(head.data(), head.size()));
        if (file.size > kFirstBlockBytes) {
            const size_t tail_bytes =
                static_cast<size_t>(std::min<uint64_t>(file.size - kFirstBlockBytes, kFirstBlockBytes));
            std::span<char> tail =
                whole ? buffer.subspan(static_cast<size_t>(file.size) - tail_bytes, tail_bytes)
                      : buffer.first(tail_bytes);
            if (!whole && !opened->in.read_at(file.size - tail_bytes, tail)) return;
            unit.tail = seen(fast_hash(tail.data(), tail.size()));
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
                                                 const ScanControl& control, FastHashSeam seam) {
    return Scan(candidates, control, seam).run();
}

}  // namespace pelmora::duplicates
