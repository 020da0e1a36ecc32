#include "disk_explorer/explorer_scan.hpp"

#include <algorithm>

#include "disk_explorer/folder_color.hpp"
#include "disk_explorer/item_walk.hpp"
#include "disk_explorer/scan_plan.hpp"
#include "logging/log.hpp"
#include "overview/format_bytes.hpp"
#include "platform/text.hpp"

namespace pelmora::disk_explorer {
namespace {

constexpr const char* kLogTarget = "pelmora_lib::disk_explorer";

}  // namespace

Result<ExplorerResult> scan_disk_for_explorer(const ExplorerArgs& args, const ScanEnvironment& env,
                                              const EventSink& events, const CancelToken* cancel) {
    LOG_INFO(kLogTarget, "Starting disk explorer scan", {"target_path", logging::debug_opt(args.target_path)},
             {"min_size_mb", logging::debug_opt(args.min_size_mb)},
             {"max_depth", logging::debug_opt(args.max_depth)},
             {"force_rescan", logging::debug_opt(args.force_rescan)});
    const ScanMode mode = scan_mode(args.target_path);
    LOG_DEBUG(kLogTarget, "Scan type determined", {"is_home_scan", mode == ScanMode::Home},
              {"is_system_scan", mode == ScanMode::System},
              {"is_full_dedup_scan", mode == ScanMode::WholeDisk});

    auto planned = plan_scan(args, env);
    if (!planned) return fail(planned.error());
    ScanPlan& plan = *planned;
    UnreadableFolders unreadable;
    plan.rules.unreadable = &unreadable;
    if (args.user_rules.excludes_anything()) plan.rules.user_rules = &args.user_rules;

    VisitedFolders visited;
    VisitedFolders* dedup = plan.rules.dedup_folders ? &visited : nullptr;
    platform::SeenFiles seen;
    ProgressTracker tracker(events, plan.items.size(), &std::chrono::steady_clock::now, args.scan_id);

    std::vector<TreemapNode> children;
    for (const auto& item : plan.items) {
        if (cancelled(cancel)) break;
        tracker.begin_item(item.path);
        ItemNode scanned = scan_top_level_item(item.path, plan.rules, dedup, seen, tracker, cancel);
        tracker.complete_item();
        if (scanned.node) children.push_back(std::move(*scanned.node));
    }
    if (cancelled(cancel)) {
        LOG_INFO(kLogTarget, "Disk explorer scan cancelled");
        return fail(std::string(kScanCancelledError));
    }
    std::stable_sort(children.begin(), children.end(),
                     [](const TreemapNode& a, const TreemapNode& b) { return a.size > b.size; });
    uint64_t size = 0;
    for (const auto& child : children) size += child.size;

    tracker.emit_final();
    const ScanCounts counts = tracker.counts();

    ExplorerResult result;
    result.root.name = platform::lossy_utf8(plan.root_name);
    result.root.path = platform::lossy_utf8(plan.root_path);
    result.root.size = size;
    result.root.size_formatted = overview::format_bytes(size);
    result.root.is_dir = true;
    result.root.color = std::string(kRootColor);
    result.root.children = std::move(children);
    result.total_size = counts.bytes;
    result.total_files = counts.files;
    result.total_folders = counts.folders;
    result.unreadable = unreadable.summary();
    LOG_INFO(kLogTarget, "Disk explorer scan complete", {"total_size_bytes", counts.bytes},
             {"total_files", counts.files}, {"total_folders", counts.folders});
    return result;
}

Reply scan_disk_for_explorer_command(const ExplorerArgs& args, const EventSink& events,
                                     const CancelToken* cancel,
                                     const std::function<void(ExplorerResult&)>& finish) {
    ScanEnvironment env;
    env.volumes = live_volume_sources();
    auto result = scan_disk_for_explorer(args, env, events, cancel);
    if (result && finish) finish(*result);
    return to_reply(result);
}

}  // namespace pelmora::disk_explorer
