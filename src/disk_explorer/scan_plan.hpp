#pragma once
// What an explorer scan measures: the mode chosen by the target, the root's
// path and name, the ordered top-level items and the rules of the tree.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/reply.hpp"
#include "disk_explorer/explorer_scan.hpp"
#include "disk_explorer/tree_rules.hpp"
#include "disk_explorer/volumes.hpp"

namespace pelmora::disk_explorer {

enum class ScanMode { Home, Plain, System, WholeDisk, DataVolume };

// The system the plan is made for; the command uses the live one.
struct ScanEnvironment {
    VolumeSources volumes;  // home folder, mount table, volumes folder
    std::string fs_root = "/";
};

struct TopLevelItem {
    std::string name;
    std::string path;
};

struct ScanPlan {
    ScanMode mode = ScanMode::Plain;
    std::string root_path;
    std::string root_name;
    std::vector<TopLevelItem> items;
    TreeRules rules;
};

inline constexpr double kDefaultMinSizeMb = 1.0;
inline constexpr uint32_t kDefaultMaxDepth = 8;

ScanMode scan_mode(const std::optional<std::string>& target);

// minSizeMb decimal megabytes as whole bytes: truncated, clamped to the
// unsigned 64-bit range, at least 1.
uint64_t threshold_bytes(std::optional<double> min_size_mb);

// Fails only with "Could not find home directory".
Result<ScanPlan> plan_scan(const ExplorerArgs& request, const ScanEnvironment& env);

}  // namespace pelmora::disk_explorer
