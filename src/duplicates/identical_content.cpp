#include "duplicates/identical_content.hpp"

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <span>

#include <tbb/parallel_for.h>

namespace pelmora::duplicates {

namespace {

constexpr size_t kChunkBytes = 65536;

// Files kept open between their first block and the rest (all threads
// together), so a file that can still match is not opened twice; beyond this
// a file is closed and opened again.
constexpr int kKeptOpen = 128;

// One file to read: the paths of one size that name the same file (same
// device and inode) share it.
struct Unit {
    enum class State : uint8_t { Skipped, Partial, Complete };
    size_t first = 0;  // position of its first path in the size-sorted order
    size_t count = 0;  // number of paths
    State state = State::Skipped;
    Digest digest{};             // first-block digest while Partial, whole digest once Complete
    std::optional<Sha256> rest;  // the digest state after the first block, while Partial
    std::optional<ContentFile> open;  // the file, still open after its first block
    FileFacts facts;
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
    Scan(const std::vector<Candidate>& candidates) : candidates_(candidates), order_(size_order()) {}

    std::vector<IdenticalSet> run() {
        std::vector<SizeRun> runs = shared_sizes();
        // Largest files first, so the last run settled does not leave the other cores idle.
        std::ranges::stable_sort(runs, std::ranges::greater{}, &SizeRun::size);
        std::vector<std::vector<IdenticalSet>> found(runs.size());
        tbb::parallel_for(size_t{0}, runs.size(), [&](size_t r) { found[r] = settle(runs[r]); });

        std::vector<IdenticalSet> sets;
        for (auto& some : found) {
            for (auto& set : some) sets.push_back(std::move(set));
        }
        std::ranges::sort(sets, {}, [](const IdenticalSet& s) { return s.members.front().candidate; });
        return sets;
    }

private:
    const std::vector<Candidate>& candidates_;
    std::vector<size_t> order_;
    std::atomic<int> keep_open_left_{kKeptOpen};

    static std::span<char> thread_buffer() {
        thread_local std::unique_ptr<char[]> buffer(new char[kChunkBytes]);
        return {buffer.get(), kChunkBytes};
    }

    static bool same_file(const Candidate& a, const Candidate& b) {
        return a.inode != 0 && a.inode == b.inode && a.device == b.device;
    }

    const Candidate& file_of(const Unit& unit) const { return candidates_[order_[unit.first]]; }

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

    std::vector<Unit> units_of(const SizeRun& run) const {
        std::vector<Unit> units;
        for (size_t i = run.begin; i < run.end;) {
            size_t j = i + 1;
            while (j < run.end && same_file(candidates_[order_[i]], candidates_[order_[j]])) ++j;
            Unit& unit = units.emplace_back();
            unit.first = i;
            unit.count = j - i;
            i = j;
        }
        return units;
    }

    // Reads, digests and sets aside what one size's files have in common.
    std::vector<IdenticalSet> settle(const SizeRun& run) {
        std::vector<Unit> units = units_of(run);
        tbb::parallel_for(size_t{0}, units.size(), [&](size_t u) { read_first_block(units[u], run.size); });
        drop_unmatched(units);
        tbb::parallel_for(size_t{0}, units.size(), [&](size_t u) {
            if (units[u].state == Unit::State::Partial) read_rest(units[u]);
        });
        std::vector<IdenticalSet> sets;
        for_each_shared_digest(units, [&](std::span<Unit* const> same) {
            IdenticalSet& set = sets.emplace_back();
            set.digest = same.front()->digest;
            for (const Unit* unit : same) {
                for (size_t p = unit->first; p < unit->first + unit->count; ++p) {
                    set.members.push_back({.candidate = order_[p], .facts = unit->facts});
                }
            }
            std::ranges::sort(set.members, {}, &IdenticalMember::candidate);
        });
        return sets;
    }

    void read_first_block(Unit& unit, uint64_t size) {
        ContentFile in(file_of(unit).path.c_str());
        if (!in.is_open()) return;
        std::span<char> buffer = thread_buffer();
        auto got = in.read_some(buffer.first(kFirstBlockBytes));
        if (!got) return;
        Sha256 state;
        state.update(buffer.data(), *got);
        if (*got == kFirstBlockBytes && size > kFirstBlockBytes) {
            unit.digest = state.peek();
            unit.rest = std::move(state);
            unit.state = Unit::State::Partial;
            if (keep_open_left_.fetch_sub(1) > 0) {
                unit.open = std::move(in);
            } else {
                keep_open_left_.fetch_add(1);
            }
            return;
        }
        // The first block already reached the end (or nearly: a file that grew
        // since the walk is still read to its end).
        if (*got == kFirstBlockBytes && !in.feed_to_end(state, buffer)) return;
        auto facts = in.facts();
        if (!facts) return;
        unit.facts = *facts;
        unit.digest = state.finish();
        unit.state = Unit::State::Complete;
    }

    void close_kept(Unit& unit) {
        if (!unit.open) return;
        unit.open.reset();
        keep_open_left_.fetch_add(1);
    }

    void read_rest(Unit& unit) {
        unit.state = Unit::State::Skipped;
        Sha256 state = std::move(*unit.rest);
        unit.rest.reset();
        const Candidate& file = file_of(unit);
        bool kept = unit.open.has_value();
        ContentFile in = kept ? std::move(*unit.open) : ContentFile(file.path.c_str());
        close_kept(unit);
        if (!in.is_open()) return;
        if (!kept) {
            // A file replaced since its first block was read starts over, so
            // one digest never mixes two files.
            auto now = in.facts();
            if (!now) return;
            bool replaced = file.inode != 0 && (now->ino != file.inode || now->dev != file.device);
            if (replaced) state = Sha256();
            if (!in.seek(replaced ? 0 : kFirstBlockBytes)) return;
        }
        in.advise_sequential(kFirstBlockBytes);
        if (!in.feed_to_end(state, thread_buffer())) return;
        auto facts = in.facts();
        if (!facts) return;
        unit.facts = *facts;
        unit.digest = state.finish();
        unit.state = Unit::State::Complete;
    }

    // Calls `each(units)` for every digest that two or more paths share among
    // the units that were read.
    template <class F>
    static void for_each_shared_digest(std::vector<Unit>& units, F each) {
        std::vector<Unit*> read;
        for (Unit& unit : units) {
            if (unit.state != Unit::State::Skipped) read.push_back(&unit);
        }
        std::ranges::stable_sort(read, {}, &Unit::digest);
        for (size_t i = 0; i < read.size();) {
            size_t j = i;
            size_t paths = 0;
            for (; j < read.size() && read[j]->digest == read[i]->digest; ++j) paths += read[j]->count;
            if (paths >= 2) each(std::span<Unit* const>(read).subspan(i, j - i));
            i = j;
        }
    }

    // Keeps only the units whose first block (or whole content, for small
    // files) matches another path of the same size; the rest is never read
    // further.
    void drop_unmatched(std::vector<Unit>& units) {
        std::vector<bool> keep(units.size(), false);
        for_each_shared_digest(units, [&](std::span<Unit* const> same) {
            for (const Unit* unit : same) keep[static_cast<size_t>(unit - units.data())] = true;
        });
        for (size_t u = 0; u < units.size(); ++u) {
            if (keep[u]) continue;
            units[u].state = Unit::State::Skipped;
            units[u].rest.reset();
            close_kept(units[u]);
        }
    }
};

}  // namespace

std::vector<IdenticalSet> find_identical_content(const std::vector<Candidate>& candidates) {
    return Scan(candidates).run();
}

}  // namespace pelmora::duplicates
