#include "duplicates/set_digests.hpp"

#include <tbb/info.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <memory>

#include "duplicates/sha256_lanes.hpp"
#include "platform/open_files.hpp"

namespace pelmora::duplicates {

namespace {

constexpr size_t kReadChunkBytes = 65536;

// Sets given to one vector of lanes at least: enough that a lane whose file
// ends finds the next file at once.
constexpr size_t kSetsPerTask = 64;

std::span<char> thread_buffer() {
    thread_local std::unique_ptr<char[]> buffer(new char[kReadChunkBytes]);
    return {buffer.get(), kReadChunkBytes};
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
               std::vector<SetDigest>& digests, const ScanControl& control, Sha256Kernel kernel)
        : sets_(sets),
          order_(order),
          digests_(digests),
          control_(control),
          lanes_(kernel),
          work_(lanes_.width()) {}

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
                        static_cast<size_t>(std::min<uint64_t>(read.facts.size - w.done, kReadChunkBytes)));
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
                digests_[w.set] = {.digest = lanes_.finish(lane), .changed = w.source};
                take_next_set(lane);
            }
        }
    }

private:
    const std::vector<std::vector<DigestSource>>& sets_;
    const std::vector<size_t>& order_;
    std::vector<SetDigest>& digests_;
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
            if (s.facts.size >= kSequentialAdviceFrom) w.in->advise_sequential(0);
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

std::vector<SetDigest> shared_digests(const std::vector<std::vector<DigestSource>>& sets,
                                      const ScanControl& control) {
    auto size_of = [&](size_t s) { return sets[s].empty() ? uint64_t{0} : sets[s].front().facts.size; };
    // Largest first: the lanes of one vector run in step, and files taken in
    // falling sizes let the short ones fill the lanes the long ones leave,
    // instead of one long file running on alone at the end.
    std::vector<size_t> order(sets.size());
    uint64_t total = 0;
    for (size_t s = 0; s < order.size(); ++s) {
        order[s] = s;
        total += size_of(s);
    }
    std::ranges::stable_sort(order, std::ranges::greater{}, size_of);

    // A file longer than a lane's share of the work would keep its vector
    // running for it alone: it is hashed on its own, where one stream runs at
    // full speed.
    const Sha256Kernel kernel = best_sha256_kernel();
    const size_t width = sha256_lane_width(kernel);
    const size_t threads = static_cast<size_t>(std::max(1, tbb::info::default_concurrency()));
    const uint64_t lanes_in_all = width * threads;
    size_t alone = 0;
    while (width > 1 && alone < order.size() && size_of(order[alone]) > total / lanes_in_all) ++alone;

    struct Job {
        Sha256Kernel kernel;
        size_t begin, end;
    };
    std::vector<Job> jobs;
    for (size_t i = 0; i < alone; ++i) jobs.push_back({Sha256Kernel::kSingle, i, i + 1});
    // Each vector's buffers (two chunks a lane) are made once per job: a few
    // jobs a thread balance the load without making them over and over.
    const size_t per_job = std::max(kSetsPerTask, (order.size() - alone) / (4 * threads));
    for (size_t i = alone; i < order.size(); i += per_job)
        jobs.push_back({kernel, i, std::min(order.size(), i + per_job)});

    std::vector<SetDigest> digests(sets.size());
    // Each vector holds a file open per lane: no more vectors at once than
    // the open-file limit leaves room for.
    const uint64_t spare = platform::open_file_limit() / 2;
    const int vectors = static_cast<int>(std::clamp<uint64_t>(spare / width, 1, threads));
    tbb::task_arena(vectors).execute([&] {
        tbb::parallel_for(size_t{0}, jobs.size(), [&](size_t j) {
            LaneDriver(sets, order, digests, control, jobs[j].kernel).run(jobs[j].begin, jobs[j].end);
        });
    });
    if (control.stopped()) return std::vector<SetDigest>(sets.size());
    return digests;
}

}  // namespace pelmora::duplicates
