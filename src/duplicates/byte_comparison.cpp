#include "duplicates/byte_comparison.hpp"

#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>

namespace pelmora::duplicates {

namespace {

constexpr size_t kChunkBytes = 65536;

// Files compared with one reading of the lead: a set of thousands of copies
// is compared in batches, so the open files stay few.
constexpr size_t kBatchFiles = 32;

struct Buffers {
    std::unique_ptr<char[]> lead{new char[kChunkBytes]};
    std::unique_ptr<char[]> other{new char[kChunkBytes]};
};

Buffers& thread_buffers() {
    thread_local Buffers buffers;
    return buffers;
}

struct OpenFile {
    size_t position = 0;
    ContentFile in;
};

enum class Round : uint8_t { Done, LeadFailed, Stopped };

class Comparison {
public:
    Comparison(std::span<const ReadFile> files, const ScanControl& control)
        : files_(files), control_(control) {}

    std::vector<EqualFiles> run() {
        std::vector<size_t> left(files_.size());
        std::iota(left.begin(), left.end(), size_t{0});
        std::vector<EqualFiles> sets;
        while (left.size() >= 2) {
            std::vector<size_t> equal, differ;
            Digest digest{};
            switch (compare_with_lead(left, equal, differ, digest)) {
                case Round::Stopped:
                    return {};
                case Round::LeadFailed:
                    // The others are compared again under the next lead.
                    left.erase(left.begin());
                    continue;
                case Round::Done:
                    break;
            }
            if (!equal.empty()) {
                EqualFiles& set = sets.emplace_back();
                set.digest = digest;
                set.files.push_back(left.front());
                set.files.insert(set.files.end(), equal.begin(), equal.end());
            }
            left = std::move(differ);
        }
        return sets;
    }

private:
    std::span<const ReadFile> files_;
    const ScanControl& control_;

    std::optional<ContentFile> open(size_t position) const {
        const ReadFile& file = files_[position];
        auto in = open_unchanged(*file.walked, file.facts);
        if (in) in->advise_sequential(0);
        return in;
    }

    // Reads the lead (left[0]) once per batch of the others, sorting each
    // other file into `equal` or `differ` (or neither, when it cannot be
    // read as it was). The lead's digest comes from its first reading.
    Round compare_with_lead(const std::vector<size_t>& left, std::vector<size_t>& equal,
                            std::vector<size_t>& differ, Digest& digest) {
        const uint64_t size = files_[left.front()].facts.size;
        auto lead = open(left.front());
        if (!lead) return Round::LeadFailed;
        Sha256 sha;
        Buffers& buffers = thread_buffers();
        for (size_t begin = 1; begin < left.size(); begin += kBatchFiles) {
            const bool first_batch = begin == 1;
            if (!first_batch && !lead->seek(0)) return Round::LeadFailed;
            std::vector<OpenFile> open_files;
            for (size_t i = begin; i < std::min(left.size(), begin + kBatchFiles); ++i) {
                if (auto in = open(left[i])) open_files.push_back({left[i], std::move(*in)});
            }
            // The first reading goes to the end whatever the others do, for the digest.
            for (uint64_t done = 0; done < size && (first_batch || !open_files.empty());) {
                if (control_.stopped()) return Round::Stopped;
                const size_t n = static_cast<size_t>(std::min<uint64_t>(size - done, kChunkBytes));
                if (!lead->read_exact({buffers.lead.get(), n})) return Round::LeadFailed;
                if (first_batch) sha.update(buffers.lead.get(), n);
                std::erase_if(open_files, [&](OpenFile& f) {
                    if (!f.in.read_exact({buffers.other.get(), n})) return true;
                    if (std::memcmp(buffers.lead.get(), buffers.other.get(), n) == 0) return false;
                    differ.push_back(f.position);
                    return true;
                });
                done += n;
            }
            for (OpenFile& f : open_files) {
                if (unchanged_since(f.in, files_[f.position].facts)) equal.push_back(f.position);
            }
        }
        if (!unchanged_since(*lead, files_[left.front()].facts)) return Round::LeadFailed;
        digest = sha.finish();
        return Round::Done;
    }
};

}  // namespace

std::vector<EqualFiles> split_by_bytes(std::span<const ReadFile> files, const ScanControl& control) {
    return Comparison(files, control).run();
}

}  // namespace pelmora::duplicates
