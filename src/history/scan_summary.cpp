#include "history/scan_summary.hpp"

#include <algorithm>

namespace pelmora::history {
namespace {

// Entry flags: the file count is known.
constexpr uint8_t kSummaryHasFileCount = 1;

void put_varint(std::vector<uint8_t>& out, uint64_t value) {
    while (value >= 0x80) {
        out.push_back(static_cast<uint8_t>(value | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<uint8_t>(value));
}

struct SummaryReader {
    std::span<const uint8_t> bytes;
    size_t at = 0;

    std::optional<uint64_t> varint() {
        uint64_t value = 0;
        for (int shift = 0; shift < 64 && at < bytes.size(); shift += 7) {
            const uint8_t byte = bytes[at++];
            value |= static_cast<uint64_t>(byte & 0x7f) << shift;
            if ((byte & 0x80) == 0) return value;
        }
        return std::nullopt;
    }
    bool take(size_t n, std::string& into) {
        if (n > bytes.size() - at) return false;
        into.append(reinterpret_cast<const char*>(bytes.data() + at), n);
        at += n;
        return true;
    }
    bool done() const { return at == bytes.size(); }
};

}  // namespace

std::vector<uint8_t> encode_summary(const ScanSummary& summary) {
    std::vector<uint8_t> out;
    put_varint(out, summary.size());
    std::string_view previous;
    for (const SummaryEntry& entry : summary) {
        const auto [mine, theirs] = std::ranges::mismatch(entry.path, previous);
        const size_t shared = static_cast<size_t>(mine - entry.path.begin());
        put_varint(out, shared);
        put_varint(out, entry.path.size() - shared);
        out.insert(out.end(), entry.path.begin() + static_cast<std::ptrdiff_t>(shared), entry.path.end());
        put_varint(out, entry.size);
        out.push_back(entry.file_count ? kSummaryHasFileCount : 0);
        if (entry.file_count) put_varint(out, *entry.file_count);
        previous = entry.path;
    }
    return out;
}

std::optional<ScanSummary> decode_summary(std::span<const uint8_t> bytes) {
    SummaryReader in{bytes};
    auto count = in.varint();
    // Every entry takes at least four bytes: a count beyond that is damage.
    if (!count || *count > bytes.size() / 4) return std::nullopt;
    ScanSummary summary;
    summary.reserve(*count);
    for (uint64_t i = 0; i < *count; ++i) {
        auto shared = in.varint();
        auto rest = in.varint();
        static const std::string kNoPath;
        const std::string& previous = summary.empty() ? kNoPath : summary.back().path;
        if (!shared || !rest || *shared > previous.size()) return std::nullopt;
        SummaryEntry entry;
        entry.path.assign(previous, 0, *shared);
        if (!in.take(*rest, entry.path)) return std::nullopt;
        auto size = in.varint();
        std::string flag;
        if (!size || !in.take(1, flag)) return std::nullopt;
        entry.size = *size;
        if (static_cast<uint8_t>(flag[0]) & kSummaryHasFileCount) {
            entry.file_count = in.varint();
            if (!entry.file_count) return std::nullopt;
        }
        summary.push_back(std::move(entry));
    }
    if (!in.done()) return std::nullopt;
    return summary;
}

SizesByPath sizes_by_path(const ScanSummary& summary) {
    SizesByPath sizes;
    sizes.reserve(summary.size());
    for (const SummaryEntry& entry : summary) sizes.emplace(entry.path, entry.size);
    return sizes;
}

}  // namespace pelmora::history
