#include "duplicates/identical_content.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <span>

#include <tbb/parallel_for.h>

namespace pelmora::duplicates {

namespace {

constexpr size_t kChunkBytes = 65536;

// One file to read: the paths of one size that name the same file (same
// device and inode) share it.
struct Unit {
    enum class State : uint8_t { Unread, Skipped, Partial, Complete };
    size_t first = 0;  // position of its first path in the size-sorted order
    size_t count = 0;  // number of paths
    uint64_t size = 0;
    State state = State::Unread;
    Digest digest{};                // first-block digest while Partial, whole digest once Complete
    std::optional<Sha256> rest;     // the digest state after the first block, while Partial
    FileFacts facts;
};

std::span<char> thread_buffer() {
    thread_local std::unique_ptr<char[]> buffer(new char[kChunkBytes]);
    return {buffer.get(), kChunkBytes};
}

bool same_file(const Candidate& a, const Candidate& b) {
    return a.inode != 0 && a.inode == b.inode && a.device == b.device;
}

// Candidate positions sorted by size, paths of one file next to each other,
// then discovery order.
std::vector<size_t> size_order(const std::vector<Candidate>& candidates) {
    std::vector<size_t> order(candidates.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::ranges::sort(order, [&](size_t a, size_t b) {
        const Candidate& x = candidates[a];
        const Candidate& y = candidates[b];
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

// Units of the sizes shared by two or more paths; units of one size are adjacent.
std::vector<Unit> shared_size_units(const std::vector<Candidate>& candidates,
                                    const std::vector<size_t>& order) {
    std::vector<Unit> units;
    for (size_t run = 0; run < order.size();) {
        uint64_t size = candidates[order[run]].size;
        size_t end = run;
        while (end < order.size() && candidates[order[end]].size == size) ++end;
        if (end - run >= 2) {
            for (size_t i = run; i < end;) {
                size_t j = i + 1;
                while (j < end && same_file(candidates[order[i]], candidates[order[j]])) ++j;
                Unit& unit = units.emplace_back();
                unit.first = i;
                unit.count = j - i;
                unit.size = size;
                i = j;
            }
        }
        run = end;
    }
    return units;
}

void read_first_block(const Candidate& file, Unit& unit) {
    unit.state = Unit::State::Skipped;
    ContentFile in(file.path.c_str());
    if (!in.is_open()) return;
    std::span<char> buffer = thread_buffer();
    auto got = in.read_some(buffer.first(kFirstBlockBytes));
    if (!got) return;
    Sha256 state;
    state.update(buffer.data(), *got);
    if (*got == kFirstBlockBytes && unit.size > kFirstBlockBytes) {
        unit.digest = state.peek();
        unit.rest = std::move(state);
        unit.state = Unit::State::Partial;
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

void read_rest(const Candidate& file, Unit& unit) {
    unit.state = Unit::State::Skipped;
    Sha256 state = std::move(*unit.rest);
    unit.rest.reset();
    ContentFile in(file.path.c_str());
    if (!in.is_open()) return;
    // A file replaced since its first block was read starts over, so one
    // digest never mixes two files.
    auto before = in.facts();
    if (!before) return;
    uint64_t offset = kFirstBlockBytes;
    if (file.inode != 0 && (before->ino != file.inode || before->dev != file.device)) {
        state = Sha256();
        offset = 0;
    }
    if (!in.seek(offset)) return;
    in.advise_sequential(offset);
    if (!in.feed_to_end(state, thread_buffer())) return;
    auto facts = in.facts();
    if (!facts) return;
    unit.facts = *facts;
    unit.digest = state.finish();
    unit.state = Unit::State::Complete;
}

bool is_read(const Unit& unit) {
    return unit.state == Unit::State::Partial || unit.state == Unit::State::Complete;
}

// Positions of the units in [begin, end) that were read, grouped by digest.
std::vector<size_t> by_digest(const std::vector<Unit>& units, size_t begin, size_t end) {
    std::vector<size_t> picked;
    for (size_t u = begin; u < end; ++u) {
        if (is_read(units[u])) picked.push_back(u);
    }
    std::ranges::stable_sort(picked, [&](size_t a, size_t b) { return units[a].digest < units[b].digest; });
    return picked;
}

// Calls `each(first, last)` for every run of equal digests in `sorted` that
// covers two or more paths.
template <class F>
void for_each_shared_digest(const std::vector<Unit>& units, const std::vector<size_t>& sorted, F each) {
    for (size_t i = 0; i < sorted.size();) {
        size_t j = i;
        size_t paths = 0;
        while (j < sorted.size() && units[sorted[j]].digest == units[sorted[i]].digest) {
            paths += units[sorted[j]].count;
            ++j;
        }
        if (paths >= 2) each(i, j);
        i = j;
    }
}

// Keeps, for each size, only the units whose first block (or whole content,
// for small files) matches another path; the rest is never read further.
void drop_unmatched(std::vector<Unit>& units) {
    for (size_t run = 0; run < units.size();) {
        size_t end = run;
        while (end < units.size() && units[end].size == units[run].size) ++end;
        std::vector<size_t> sorted = by_digest(units, run, end);
        std::vector<bool> keep(end - run, false);
        for_each_shared_digest(units, sorted, [&](size_t i, size_t j) {
            for (size_t k = i; k < j; ++k) keep[sorted[k] - run] = true;
        });
        for (size_t u = run; u < end; ++u) {
            if (!keep[u - run]) {
                units[u].state = Unit::State::Skipped;
                units[u].rest.reset();
            }
        }
        run = end;
    }
}

}  // namespace

std::vector<IdenticalSet> find_identical_content(const std::vector<Candidate>& candidates) {
    std::vector<size_t> order = size_order(candidates);
    std::vector<Unit> units = shared_size_units(candidates, order);
    auto path_of = [&](const Unit& unit) -> const Candidate& { return candidates[order[unit.first]]; };

    tbb::parallel_for(size_t{0}, units.size(), [&](size_t u) { read_first_block(path_of(units[u]), units[u]); });
    drop_unmatched(units);

    // Largest first, so the last file read does not leave the other cores idle.
    std::vector<size_t> rest;
    for (size_t u = 0; u < units.size(); ++u) {
        if (units[u].state == Unit::State::Partial) rest.push_back(u);
    }
    std::ranges::stable_sort(rest, [&](size_t a, size_t b) { return units[a].size > units[b].size; });
    tbb::parallel_for(size_t{0}, rest.size(), [&](size_t i) { read_rest(path_of(units[rest[i]]), units[rest[i]]); });

    std::vector<IdenticalSet> sets;
    std::vector<size_t> sorted = by_digest(units, 0, units.size());
    for_each_shared_digest(units, sorted, [&](size_t i, size_t j) {
        IdenticalSet set;
        set.digest = units[sorted[i]].digest;
        for (size_t k = i; k < j; ++k) {
            const Unit& unit = units[sorted[k]];
            for (size_t p = unit.first; p < unit.first + unit.count; ++p) {
                set.members.push_back({.candidate = order[p], .facts = unit.facts});
            }
        }
        std::ranges::sort(set.members, {}, &IdenticalMember::candidate);
        sets.push_back(std::move(set));
    });
    std::ranges::sort(sets, {}, [](const IdenticalSet& s) { return s.members.front().candidate; });
    return sets;
}

}  // namespace pelmora::duplicates
