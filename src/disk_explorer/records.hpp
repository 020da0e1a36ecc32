#pragma once
// The disk explorer's records, each with one JSON conversion whose keys follow
// the declared field order.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/reply.hpp"
#include "base/unreadable_folders.hpp"

namespace pelmora::disk_explorer {

// One scan target offered by the volume listing. The sizes are always 0: the
// listing measures nothing.
struct DiskVolume {
    std::string name;
    std::string path;
    uint64_t total_space = 0;
    uint64_t available_space = 0;
    bool is_home = false;
};

struct TreemapNode {
    std::string name;
    std::string path;
    uint64_t size = 0;  // allocated bytes (512 x blocks)
    std::string size_formatted;
    bool is_dir = false;
    std::string color;
    std::optional<std::vector<TreemapNode>> children;  // null for leaves
    // Covered by the user's rules: shown, never offered for cleaning. An
    // excluded folder is never entered, so its size is not known (0).
    bool excluded = false;
    // Its size in the earlier scan compared with; null when that scan did not
    // hold it (new since, or too small to be listed then) or there is none.
    std::optional<uint64_t> previous_size;
};

struct ExplorerResult {
    TreemapNode root;
    uint64_t total_size = 0;
    uint64_t total_files = 0;
    uint64_t total_folders = 0;
    UnreadableSummary unreadable;
    // When the earlier scan compared with was made (milliseconds since 1970),
    // written on the root; null when there is none.
    std::optional<int64_t> previous_scan_time;
    // What the scan was remembered under, as the history lists it: earlier
    // scans with other settings are not compared with. Null when not remembered.
    std::optional<std::string> scan_settings;
};

struct ScanProgress {
    std::string current_folder;
    std::optional<std::string> current_file;
    uint64_t folders_scanned = 0;
    uint64_t files_scanned = 0;
    uint64_t bytes_scanned = 0;
    double percent_complete = 0.0;
    std::optional<double> estimated_seconds_remaining;
};

void to_json(Json& j, const DiskVolume& v);
void to_json(Json& j, const TreemapNode& n);
void to_json(Json& j, const ExplorerResult& r);
void to_json(Json& j, const ScanProgress& p);

}  // namespace pelmora::disk_explorer
