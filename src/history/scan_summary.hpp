#pragma once
// What a scan leaves behind for the next one to compare with: the size (and,
// where the scan knows it, the file count) of every entry its answer holds,
// keyed by path. The stored form is one compact blob per scan: each path
// written as the bytes it shares with the path before it and the rest, the
// numbers as variable-length integers, so a tree listed in walking order
// costs little more than its distinct names.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pelmora::history {

struct SummaryEntry {
    std::string path;
    uint64_t size = 0;
    std::optional<uint64_t> file_count;  // unknown where the answer holds none
};

// The entries of one scan in the order the answer lists them (its root first).
using ScanSummary = std::vector<SummaryEntry>;

std::vector<uint8_t> encode_summary(const ScanSummary& summary);
// nullopt for bytes that are not a whole summary.
std::optional<ScanSummary> decode_summary(std::span<const uint8_t> bytes);

// Sizes by path, for looking entries up while a new answer is annotated.
using SizesByPath = std::unordered_map<std::string, uint64_t>;
SizesByPath sizes_by_path(const ScanSummary& summary);

}  // namespace pelmora::history
