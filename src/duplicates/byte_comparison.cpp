#include "duplicates/byte_comparison.hpp"

#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>
#include <tuple>
#include <utility>

namespace pelmora::duplicates {

namespace {

constexpr size_t kChunkBytes = 65536;

// Bytes counted before they are passed on to the progress figures, which
// other threads share.
constexpr uint64_t kReportBytes = 1 << 20;

struct Buffers {
    std::unique_ptr<char[]> lead{new char[kChunkBytes]};
    std::unique_ptr<char[]> other{new char[kChunkBytes]};
};

Buffers& thread_buffers() {
    thread_local Buffers buffers;
    return buffers;
}

// A file of one round, read in step with the lead.
struct Member {
    size_t position = 0;
    // Set once it differs from the lead: the fast hash of its content so far.
    std::optional<FastHash> own;
};

struct Differing {
    Hash128 hash;
    size_t position = 0;
};

enum class Round : uint8_t { Done, LeadFailed, Stopped };

class Comparison {
public:
    Comparison(std::span<ReadFile> files, const ScanControl& control, FastHashSeam seam)
        : files_(files), control_(control), seam_(seam) {}

    ~Comparison() { report(); }

    Comparison(const Comparison&) = delete;
    Comparison& operator=(const Comparison&) = delete;

    std::vector<EqualFiles> run() {
        std::vector<size_t> all(files_.size());
        std::iota(all.begin(), all.end(), size_t{0});
        std::vector<std::vector<size_t>> pending;
        pending.push_back(std::move(all));
        std::vector<EqualFiles> sets;
        while (!pending.empty()) {
            std::vector<size_t> left = std::move(pending.back());
            pending.pop_back();
            while (left.size() >= 2) {
                std::vector<size_t> equal;
                std::vector<Differing> differ;
                std::optional<Digest> digest;
                const Round round = compare_with_lead(left, equal, differ, digest);
                close(left.front());
                if (round == Round::Stopped) return {};
                if (round == Round::LeadFailed) {
                    // The others are compared again under the next lead.
                    left.erase(left.begin());
                    continue;
                }
                if (!equal.empty()) {
                    EqualFiles& set = sets.emplace_back();
                    set.files.push_back(left.front());
                    set.files.insert(set.files.end(), equal.begin(), equal.end());
                    set.digest = digest;
                }
                // Files that differ from the lead can only match each other
                // where their whole-content hashes agree.
                std::ranges::sort(differ, {},
                                  [](const Differing& d) { return std::tie(d.hash, d.position); });
                for (size_t i = 0; i < differ.size();) {
                    size_t j = i + 1;
                    while (j < differ.size() && differ[j].hash == differ[i].hash) ++j;
                    if (j - i >= 2) {
                        std::vector<size_t>& alike = pending.emplace_back();
                        for (size_t k = i; k < j; ++k) alike.push_back(differ[k].position);
                    }
                    i = j;
                }
                break;
            }
            for (size_t position : left) close(position);
        }
        return sets;
    }

private:
    std::span<ReadFile> files_;
    const ScanControl& control_;
    FastHashSeam seam_;
    uint64_t unreported_ = 0;

    bool ensure_open(size_t position) {
        ReadFile& file = files_[position];
        if (!file.open) {
            file.open = open_unchanged(*file.walked, file.facts);
            if (!file.open) return false;
        }
        if (file.facts.size >= kSequentialAdviceFrom && file.counted < file.facts.size)
            file.open->advise_sequential(0);
        return true;
    }

    void close(size_t position) { files_[position].open.reset(); }

    void report() {
        if (control_.progress && unreported_ > 0) control_.progress->hashed(unreported_);
        unreported_ = 0;
    }

    // Reads the bytes at `offset` of an open file, counting those never read before.
    bool read(size_t position, uint64_t offset, std::span<char> into) {
        ReadFile& file = files_[position];
        if (!file.open->read_at(offset, into)) return false;
        const uint64_t end = offset + into.size();
        if (end > file.counted) {
            unreported_ += end - std::max(offset, file.counted);
            file.counted = end;
            if (unreported_ >= kReportBytes) report();
        }
        return true;
    }

    // Reads the lead (left[0]) once per batch of the others, sorting each
    // other file into `equal` or `differ` (or neither, when it cannot be
    // read as it was). A long lead's digest comes from its first reading.
    Round compare_with_lead(const std::vector<size_t>& left, std::vector<size_t>& equal,
                            std::vector<Differing>& differ, std::optional<Digest>& digest) {
        const size_t lead = left.front();
        if (!ensure_open(lead)) return Round::LeadFailed;
        const uint64_t size = files_[lead].facts.size;
        const bool digest_now = size >= kDigestWhileComparing;
        std::optional<Sha256> sha;
        if (digest_now) sha.emplace();
        Buffers& buffers = thread_buffers();
        for (size_t begin = 1; begin < left.size(); begin += kComparedAtOnce) {
            // The first reading goes to the end whatever the others do, for the digest.
            const bool digesting = digest_now && begin == 1;
            std::vector<Member> members;
            for (size_t i = begin; i < std::min(left.size(), begin + kComparedAtOnce); ++i) {
                if (ensure_open(left[i])) members.push_back({.position = left[i], .own = std::nullopt});
            }
            // The lead's hash so far, which a file that parts from it takes on from.
            FastHash lead_hash;
            size_t alike = members.size();
            for (uint64_t done = 0; done < size && (digesting || !members.empty());) {
                if (control_.stopped()) return Round::Stopped;
                const size_t n = static_cast<size_t>(std::min<uint64_t>(size - done, kChunkBytes));
                std::span<char> lead_bytes(buffers.lead.get(), n);
                std::span<char> other_bytes(buffers.other.get(), n);
                if (!read(lead, done, lead_bytes)) return Round::LeadFailed;
                if (digesting) sha->update(lead_bytes.data(), n);
                std::erase_if(members, [&](Member& m) {
                    if (!read(m.position, done, other_bytes)) {
                        if (!m.own) --alike;
                        close(m.position);
                        return true;
                    }
                    if (!m.own) {
                        if (std::memcmp(lead_bytes.data(), other_bytes.data(), n) == 0) return false;
                        m.own = lead_hash.copy();
                        --alike;
                    }
                    m.own->update(other_bytes.data(), n);
                    return false;
                });
                if (alike > 0) lead_hash.update(lead_bytes.data(), n);
                done += n;
            }
            for (Member& m : members) {
                const ReadFile& file = files_[m.position];
                if (still_listed(*file.walked, file.facts)) {
                    if (m.own) {
                        differ.push_back({seen_through(seam_, m.own->peek()), m.position});
                    } else {
                        equal.push_back(m.position);
                    }
                }
                close(m.position);
            }
        }
        const ReadFile& lead_file = files_[lead];
        if (!still_listed(*lead_file.walked, lead_file.facts)) return Round::LeadFailed;
        if (digest_now) digest = sha->finish();
        return Round::Done;
    }
};

}  // namespace

std::vector<EqualFiles> split_by_bytes(std::span<ReadFile> files, const ScanControl& control,
                                       FastHashSeam seam) {
    return Comparison(files, control, seam).run();
}

}  // namespace pelmora::duplicates
