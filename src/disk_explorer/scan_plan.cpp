#include "disk_explorer/scan_plan.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string_view>

#include "disk_explorer/path_text.hpp"
#include "platform/dir_entries.hpp"
#include "platform/mounts.hpp"
#include "platform/text.hpp"

namespace pelmora::disk_explorer {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kDataVolumeTarget = "/System/Volumes/Data";

// Folders the whole-disk walk starts from, in this order, where they exist.
constexpr std::array<std::string_view, 11> kWholeDiskFolders = {
    "Users", "Applications", "Library", "private", "usr", "bin", "sbin", "tmp", "var", "opt", "cores"};
constexpr std::array<std::string_view, 4> kWholeDiskSkippedNames = {"dev", "Volumes", ".fseventsd",
                                                                    ".Spotlight-V100"};
constexpr std::array<std::string_view, 5> kSystemFolders = {"System/Applications", "System/Library", "usr",
                                                            "bin", "sbin"};

std::string item_name(std::string_view path) {
    if (auto last = last_component(path)) return std::string(*last);
    path.remove_prefix(std::min(path.find_first_not_of('/'), path.size()));
    return std::string(path);
}

TopLevelItem item_at(std::string path) {
    std::string name = item_name(path);
    return {std::move(name), std::move(path)};
}

// The folders of a listing (by their own metadata), in listing order.
std::vector<TopLevelItem> folders_of(const std::string& dir) {
    std::vector<TopLevelItem> out;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code ec2;
        if (it->symlink_status(ec2).type() != fs::file_type::directory || ec2) continue;
        std::string name = it->path().filename().string();
        out.push_back({name, join_path(dir, name)});
    }
    return out;
}

// By lower-cased name, byte by byte; stable, so equal names keep their order.
void order_items(std::vector<TopLevelItem>::iterator first, std::vector<TopLevelItem>::iterator last) {
    std::vector<std::pair<std::string, TopLevelItem>> keyed;
    for (auto it = first; it != last; ++it) keyed.emplace_back(platform::to_lower_unicode(it->name), *it);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [key, item] : keyed) *first++ = std::move(item);
}

bool has_path(const std::vector<TopLevelItem>& items, const std::string& path) {
    return std::any_of(items.begin(), items.end(), [&](const TopLevelItem& i) { return i.path == path; });
}

std::vector<TopLevelItem> whole_disk_items(const std::string& root) {
    std::vector<TopLevelItem> items;
    for (auto name : kWholeDiskFolders) {
        std::string path = join_path(root, name);
        if (platform::stat_path(path, true)) items.push_back({std::string(name), std::move(path)});
    }
    for (auto& item : folders_of(root)) {
        if (has_path(items, item.path)) continue;
        if (std::find(kWholeDiskSkippedNames.begin(), kWholeDiskSkippedNames.end(), item.name) !=
            kWholeDiskSkippedNames.end())
            continue;
        items.push_back(std::move(item));
    }
    std::string system = join_path(root, "System");
    if (platform::stat_path(system, true) && !has_path(items, system)) items.push_back({"System", system});
    return items;
}

}  // namespace

ScanMode scan_mode(const std::optional<std::string>& target) {
    if (!target || *target == "home") return ScanMode::Home;
    if (*target == "system") return ScanMode::System;
    if (*target == kWholeDiskTarget) return ScanMode::WholeDisk;
    if (*target == kDataVolumeTarget) return ScanMode::DataVolume;
    return ScanMode::Plain;
}

uint64_t threshold_bytes(std::optional<double> min_size_mb) {
    const double bytes = min_size_mb.value_or(kDefaultMinSizeMb) * 1'000'000.0;
    uint64_t threshold = 0;
    if (std::isnan(bytes) || bytes <= 0.0)
        threshold = 0;
    else if (bytes >= 18446744073709551616.0)
        threshold = std::numeric_limits<uint64_t>::max();
    else
        threshold = static_cast<uint64_t>(bytes);
    return std::max<uint64_t>(threshold, 1);
}

Result<ScanPlan> plan_scan(const ExplorerArgs& request, const ScanEnvironment& env) {
    ScanPlan plan;
    plan.mode = scan_mode(request.target_path);
    const std::string& root = env.fs_root;
    const bool needs_home =
        plan.mode == ScanMode::Home || (plan.mode == ScanMode::Plain && request.target_path->empty());
    std::string home;
    if (needs_home) {
        if (!env.volumes.home) return fail("Could not find home directory");
        home = env.volumes.home->string();
    }

    switch (plan.mode) {
        case ScanMode::Home:
            plan.root_path = home;
            plan.root_name = "Home";
            // Applications stays first; only the home folder's own folders are ordered.
            plan.items.push_back({"Applications", join_path(root, "Applications")});
            for (auto& item : folders_of(home)) plan.items.push_back(std::move(item));
            order_items(plan.items.begin() + 1, plan.items.end());
            break;
        case ScanMode::System:
            plan.root_path = root;
            plan.root_name = "System Volume";
            for (auto rel : kSystemFolders) {
                std::string path = join_path(root, rel);
                if (platform::stat_path(path, true)) plan.items.push_back(item_at(std::move(path)));
            }
            order_items(plan.items.begin(), plan.items.end());
            break;
        case ScanMode::WholeDisk:
            plan.root_path = root;
            plan.root_name = startup_disk_name(env.volumes);
            plan.items = whole_disk_items(root);
            order_items(plan.items.begin(), plan.items.end());
            break;
        case ScanMode::DataVolume: {
            plan.root_path = join_path(root, kDataVolumeTarget.substr(1));
            plan.root_name = "Data Volume";
            for (auto& item : folders_of(plan.root_path))
                if (item.name != "Volumes" && item.name != "System") plan.items.push_back(std::move(item));
            order_items(plan.items.begin(), plan.items.end());
            break;
        }
        case ScanMode::Plain: {
            plan.root_path = request.target_path->empty() ? home : *request.target_path;
            auto last = last_component(plan.root_path);
            plan.root_name = last ? std::string(*last) : plan.root_path;
            // A path with a NUL byte would name a different, shorter path to
            // the system; it names nothing that can be scanned.
            if (plan.root_path.find('\0') == std::string::npos) plan.items = folders_of(plan.root_path);
            order_items(plan.items.begin(), plan.items.end());
            break;
        }
    }

    plan.rules.threshold = threshold_bytes(request.min_size_mb);
    plan.rules.max_depth = request.max_depth.value_or(kDefaultMaxDepth);
    plan.rules.dedup_folders = plan.mode == ScanMode::WholeDisk;
    // The data volume lives below the skipped prefix; there the prefix would
    // hide the very tree the mode is meant to show.
    if (plan.mode != ScanMode::DataVolume) plan.rules.skip_prefix = join_path(root, "System/Volumes");
    // Walks leave out these mounts below each item; an item that is one is
    // left out here, as a walk never skips its own root. The start-up disk
    // alone is measured in the whole-disk modes: other volumes mounted below
    // it are targets of their own, and entering them would repeat them here
    // and could show a tree larger than the disk.
    // Mounts that show again a place below the scanned folder (bind mounts)
    // are left out too, so no folder is measured twice.
    const bool one_file_system = plan.mode == ScanMode::WholeDisk || plan.mode == ScanMode::System;
    plan.rules.skipped_mounts =
        platform::mounts_left_out(env.volumes.mounts, plan.root_path, one_file_system);
    std::erase_if(plan.items, [&](const TopLevelItem& i) {
        return platform::is_non_disk_mount_point(plan.rules.skipped_mounts, i.path);
    });
    return plan;
}

}  // namespace pelmora::disk_explorer
