#include "duplicates/set_digests.hpp"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <memory>

#include "duplicates/sha256_lanes.hpp"

namespace pelmora::duplicates {

namespace {

constexpr size_t kChunkBytes = 65536;

// Sets given to one vector of lanes: enough that a lane whose file ends
// finds the next file at once, few enough that every core gets a share.
constexpr size_t kSetsPerTask = 64;

// Files at least this long are announced to the kernel as read once in order.
constexpr uint64_t kAdviseFrom = 256 * 1024;

std::span<char> thread_buffer() {
    thread_local std::unique_ptr<char[]> buffer(new char[kChunkBytes]);
    return {buffer.get(), kChunkBytes};
}

// What one lane is reading: a file of a set, how far.
struct LaneWork {
    bool busy = false;
    size_t set = 0;
    size_t source = 0;  // which of the set's files
    std::optional<ContentFile> in;
    uint64_t done = 0;
    bool ended = false;  // read whole and closed in its lane, digest due
};

// Takes the digests of the sets order[begin, end) through one vector of lanes.
class LaneDriver {
public:
    LaneDriver(const std::vector<std::vector<DigestSource>>& sets, const std::vector<size_t>& order,
               std::vector<std::optional<Digest>>& digests, const ScanControl& control)
        : sets_(sets), order_(order), digests_(digests), control_(control), work_(lanes_.width()) {}

    void run(size_t begin, size_t end) {
        next_ = begin;
        end_ = end;
        for (size_t lane = 0; lane < work_.size(); ++lane) take_next_set(lane);
        std::span<char> buffer = thread_buffer();
        while (std::ranges::any_of(work_, &LaneWork::busy)) {
            if (control_.stopped()) return;
            for (size_t lane = 0; lane < work_.size(); ++lane) {
                LaneWork& w = work_[lane];
                if (!w.busy || w.ended) continue;
                const DigestSource& read = source(w);
                if (w.done < read.facts.size) {
                    std::span<char> part = buffer.first(
                        static_cast<size_t>(std::min<uint64_t>(read.facts.size - w.done, kChunkBytes)));
                    if (!w.in->read_at(w.done, part)) {
                        try_next_source(lane);
                        continue;
                    }
                    lanes_.update(lane, part.data(), part.size());
                    w.done += part.size();
                }
                if (w.done < read.facts.size) continue;
                // Closed in the same run as its last bytes, so every lane's
                // final blocks share one pass of the vector.
                if (unchanged_since(*w.in, read.facts)) {
                    lanes_.end(lane);
                    w.ended = true;
                } else {
                    try_next_source(lane);
                }
            }
            lanes_.run();
            for (size_t lane = 0; lane < work_.size(); ++lane) {
                LaneWork& w = work_[lane];
                if (!w.busy || !w.ended) continue;
                digests_[w.set] = lanes_.finish(lane);
                take_next_set(lane);
            }
        }
    }

private:
    const std::vector<std::vector<DigestSource>>& sets_;
    const std::vector<size_t>& order_;
    std::vector<std::optional<Digest>>& digests_;
    const ScanControl& control_;
    Sha256Lanes lanes_;
    std::vector<LaneWork> work_;
    size_t next_ = 0;
    size_t end_ = 0;

    const DigestSource& source(const LaneWork& w) const { return sets_[w.set][w.source]; }

    // Opens the lane's current file, or the set's next one that opens as it was.
    bool open_from(size_t lane) {
        LaneWork& w = work_[lane];
        for (; w.source < sets_[w.set].size(); ++w.source) {
            const DigestSource& s = source(w);
            w.in = open_unchanged(*s.walked, s.facts);
            if (!w.in) continue;
            if (s.facts.size >= kAdviseFrom) w.in->advise_sequential(0);
            w.done = 0;
            w.ended = false;
            lanes_.start(lane);
            return true;
        }
        w.in.reset();
        return false;
    }

    void take_next_set(size_t lane) {
        LaneWork& w = work_[lane];
        w.busy = false;
        w.in.reset();
        while (next_ < end_) {
            w.set = order_[next_++];
            w.source = 0;
            if (open_from(lane)) {
                w.busy = true;
                return;
            }
        }
    }

    void try_next_source(size_t lane) {
        LaneWork& w = work_[lane];
        ++w.source;
        if (!open_from(lane)) take_next_set(lane);
    }
};

}  // namespace

std::vector<std::optional<Digest>> shared_digests(const std::vector<std::vector<DigestSource>>& sets,
                                                  const ScanControl& control) {
    // Files of like sizes side by side: the lanes of one vector run in step,
    // so a lane whose file is short would otherwise idle beside a long one.
    std::vector<size_t> order(sets.size());
    for (size_t s = 0; s < order.size(); ++s) order[s] = s;
    std::ranges::stable_sort(order, {},
                             [&](size_t s) { return sets[s].empty() ? 0 : sets[s].front().facts.size; });
    std::vector<std::optional<Digest>> digests(sets.size());
    tbb::parallel_for(tbb::blocked_range<size_t>(0, sets.size(), kSetsPerTask),
                      [&](const tbb::blocked_range<size_t>& range) {
                          LaneDriver(sets, order, digests, control).run(range.begin(), range.end());
                      });
    if (control.stopped()) return std::vector<std::optional<Digest>>(sets.size());
    return digests;
}

}  // namespace pelmora::duplicates
