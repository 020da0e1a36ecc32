#include <fmt/format.h>

#include <algorithm>

#include "app/app_commands.hpp"
#include "app/args.hpp"
#include "app/registry.hpp"
#include "app/runtime.hpp"
#include "app/scan_registry.hpp"
#include "app/scan_task.hpp"
#include "base/file_scan_progress.hpp"
#include "cleanup/deletion.hpp"
#include "cleanup/image_preview.hpp"
#include "cleanup/reveal.hpp"
#include "cleanup/trash_list.hpp"
#include "cleanup/trash_restore.hpp"
#include "disk_explorer/explorer_scan.hpp"
#include "disk_explorer/progress_tracker.hpp"
#include "disk_explorer/scan_plan.hpp"
#include "disk_explorer/volumes.hpp"
#include "duplicates/duplicate_scan.hpp"
#include "history/compared_scans.hpp"
#include "history/scan_settings.hpp"
#include "junk/junk_scan.hpp"
#include "large_files/large_file_scan.hpp"
#include "logging/log.hpp"
#include "logging/log_commands.hpp"
#include "overview/directory_scan.hpp"
#include "overview/disk_info.hpp"
#include "overview/disk_usage.hpp"
#include "overview/home_breakdown.hpp"
#include "overview/unreadable_fields.hpp"
#include "permissions/access_probe.hpp"
#include "rules/rules_commands.hpp"

namespace pelmora {
namespace {

using logging::debug_opt;
using logging::Field;

// Decodes with `decode` (a Result) or answers its error.
#define DECODE(var, expr)                       \
    auto var##_r = (expr);                      \
    if (!var##_r) return fail(var##_r.error()); \
    auto var = std::move(*var##_r)

// The saved rules, plus those the call adds for its own run (the command
// line's --exclude, --exclude-dir and --reference).
Result<UserRules> run_rules(const Json& a, const char* command) {
    DECODE(folders, args::opt_strings(a, "excludedFolders", command));
    DECODE(patterns, args::opt_strings(a, "excludedPatterns", command));
    DECODE(references, args::opt_strings(a, "referenceFolders", command));
    return rules::rules_for_run(UserRules{folders.value_or(std::vector<std::string>{}),
                                          patterns.value_or(std::vector<std::string>{}),
                                          references.value_or(std::vector<std::string>{})});
}

// The scan history's arguments, shared by the scans that compare with it:
// `rememberScan` (default `remember`), `compareWith` and `keepScans`, and
// the `settings` the scan is made with (scan_settings.hpp).
Result<history::HistoryChoice> history_choice(const Json& a, const char* command, bool remember,
                                              std::string settings) {
    DECODE(given, args::opt_bool(a, "rememberScan", command));
    DECODE(compare_with, args::opt_u64(a, "compareWith", command));
    DECODE(keep, args::opt_u32(a, "keepScans", command));
    if (keep && (*keep < 1 || *keep > history::kMostScansKept))
        return fail(
            fmt::format("invalid args `keepScans` for command `{}`: invalid value: integer `{}`, expected "
                        "a number of scans from 1 to {}",
                        command, *keep, history::kMostScansKept));
    history::HistoryChoice choice;
    choice.remember = given.value_or(remember);
    if (compare_with)
        choice.compare_with = static_cast<int64_t>(std::min<uint64_t>(*compare_with, INT64_MAX));
    choice.keep = keep.value_or(history::kDefaultScansKept);
    choice.settings = std::move(settings);
    return choice;
}

// A Smart Scan scan: stoppable under its id, and reporting "scan_progress"
// only when given one (today's interface, which sends none, shows none).
Reply file_scan(const std::optional<std::string>& scan_id, const char* kind, bool hashing,
                const CallContext& ctx, const UserRules& rules,
                const std::function<Reply(const ScanControl&)>& body) {
    return app::run_cancellable(ctx.scan.get(), [&](const CancelToken& token) {
        std::optional<FileScanProgress> progress;
        if (scan_id) {
            progress.emplace(*scan_id, kind, hashing, [sink = ctx.events](const Json& payload) {
                if (sink) sink(std::string(disk_explorer::kScanProgressEvent), payload);
            });
        }
        UnreadableFolders unreadable;
        Reply answer = body(ScanControl{&token, progress ? &*progress : nullptr, &unreadable, &rules});
        if (progress && !token.cancelled()) progress->finish();
        if (answer && answer->is_object()) overview::add_unreadable_fields(*answer, unreadable.summary());
        return answer;
    });
}

std::vector<CommandSpec> build_table() {
    using M = CommandMode;
    return {
        {"format_size", M::Sync,
         [](const Json& a, const CallContext&) -> Reply {
             DECODE(bytes, args::req_u64(a, "bytes", "format_size"));
             return overview::format_size_command(bytes);
         }},
        {"is_dev_mode", M::Sync, [](const Json&, const CallContext&) { return app::is_dev_mode_command(); }},
        {"delete_files", M::Sync,
         [](const Json& a, const CallContext&) -> Reply {
             DECODE(paths, args::req_strings(a, "paths", "delete_files"));
             DECODE(to_trash, args::opt_bool(a, "toTrash", "delete_files"));
             DECODE(from_review, args::opt_bool(a, "fromDuplicateReview", "delete_files"));
             DECODE(rules, rules::rules_for_run());
             return cleanup::delete_files_command(
                 paths, to_trash.value_or(false) ? cleanup::Mode::ToTrash : cleanup::Mode::Permanent,
                 cleanup::RequestRules{std::move(rules), from_review.value_or(false)});
         }},
        {"restore_from_trash", M::Sync,
         [](const Json& a, const CallContext&) -> Reply {
             DECODE(paths, args::req_strings(a, "paths", "restore_from_trash"));
             return cleanup::restore_from_trash_command(paths);
         }},
        {"list_trash", M::Sync,
         [](const Json&, const CallContext&) { return cleanup::list_trash_command(); }},
        {"list_volumes", M::Sync,
         [](const Json&, const CallContext&) { return disk_explorer::list_volumes_command(); }},
        {"log_frontend", M::Sync,
         [](const Json& a, const CallContext&) -> Reply {
             DECODE(level, args::req_string(a, "level", "log_frontend"));
             DECODE(message, args::req_string(a, "message", "log_frontend"));
             DECODE(context, args::opt_string(a, "context", "log_frontend"));
             return logging::log_frontend_command(level, message, context);
         }},
        {"get_log_path", M::Sync,
         [](const Json&, const CallContext&) { return logging::get_log_path_command(); }},
        {"get_disk_info", M::Sync,
         [](const Json&, const CallContext&) { return overview::get_disk_info_command(); }},
        {"scan_directory", M::AsyncInTask,
         [](const Json& a, const CallContext& ctx) -> Reply {
             DECODE(path, args::req_string(a, "path", "scan_directory"));
             DECODE(depth, args::req_u32(a, "depth", "scan_directory"));
             // Checked only: the handler has listed the scan under it.
             DECODE(scan_id, args::opt_string(a, "scanId", "scan_directory"));
             DECODE(rules, run_rules(a, "scan_directory"));
             return app::run_cancellable(ctx.scan.get(), [&](const CancelToken& token) {
                 return overview::scan_directory_command(path, depth, &token, &rules);
             });
         }},
        {"disk_usage", M::AsyncInTask,
         [](const Json& a, const CallContext& ctx) -> Reply {
             DECODE(path, args::req_string(a, "path", "disk_usage"));
             DECODE(depth, args::req_u32(a, "depth", "disk_usage"));
             DECODE(one_file_system, args::opt_bool(a, "oneFileSystem", "disk_usage"));
             DECODE(scan_id, args::opt_string(a, "scanId", "disk_usage"));
             DECODE(rules, run_rules(a, "disk_usage"));
             overview::UsageQuery query{path, depth, one_file_system.value_or(false)};
             DECODE(history, history_choice(a, "disk_usage", false,
                                            history::usage_settings(depth, query.one_file_system, rules)));
             if (auto comparable = history::check_comparable(history::kUsageSource, path, history);
                 !comparable)
                 return fail(comparable.error());
             return app::run_cancellable(ctx.scan.get(), [&](const CancelToken& token) {
                 Reply answer = overview::disk_usage_command(query, &token, &rules);
                 if (answer) history::compare_usage_answer(*answer, path, history);
                 return answer;
             });
         }},
        {"scan_junk_files", M::AsyncWrapper,
         [](const Json& a, const CallContext& ctx) -> Reply {
             DECODE(scan_id, args::opt_string(a, "scanId", "scan_junk_files"));
             DECODE(rules, run_rules(a, "scan_junk_files"));
             return scan_task(
                 "scan_junk_files", {}, [] { LOG_INFO("pelmora_lib::junk", "Starting junk files scan"); },
                 [&] {
                     return file_scan(scan_id, "junk", false, ctx, rules, [](const ScanControl& control) {
                         return junk::scan_junk_files_command(control);
                     });
                 });
         }},
        {"open_log_folder", M::Sync,
         [](const Json&, const CallContext&) { return logging::open_log_folder_command(); }},
        {"scan_large_files", M::AsyncWrapper,
         [](const Json& a, const CallContext& ctx) -> Reply {
             DECODE(given, args::opt_u64(a, "minSizeMb", "scan_large_files"));
             DECODE(scan_id, args::opt_string(a, "scanId", "scan_large_files"));
             DECODE(min_bytes, args::opt_u64(a, "minSizeBytes", "scan_large_files"));
             DECODE(roots, args::opt_strings(a, "roots", "scan_large_files"));
             DECODE(rules, run_rules(a, "scan_large_files"));
             uint64_t min_size_mb = given.value_or(100);
             large_files::LargeFileQuery query{
                 .min_bytes = min_bytes.value_or(large_files::mebibytes_to_bytes(min_size_mb)),
                 .roots = roots.value_or(std::vector<std::string>{})};
             return scan_task(
                 "scan_large_files", {{"min_size_mb", debug_opt(given)}},
                 [&] {
                     LOG_INFO("pelmora_lib::large_files", "Starting large files scan",
                              {"min_size_mb", min_size_mb});
                 },
                 [&] {
                     return file_scan(scan_id, "large_files", false, ctx, rules,
                                      [&](const ScanControl& control) {
                                          return large_files::scan_large_files_command(query, control);
                                      });
                 });
         }},
        {"reveal_in_finder", M::Sync,
         [](const Json& a, const CallContext&) -> Reply {
             DECODE(path, args::req_string(a, "path", "reveal_in_finder"));
             return cleanup::reveal_in_finder_command(path);
         }},
        {"read_image_base64", M::Sync,
         [](const Json& a, const CallContext&) -> Reply {
             DECODE(path, args::req_string(a, "path", "read_image_base64"));
             return cleanup::read_image_base64_command(path);
         }},
        {"set_debug_logging", M::Sync,
         [](const Json& a, const CallContext&) -> Reply {
             DECODE(enabled, args::req_bool(a, "enabled", "set_debug_logging"));
             return logging::set_debug_logging_command(enabled);
         }},
        {"get_hardware_info", M::Sync,
         [](const Json&, const CallContext&) { return app::get_hardware_info_command(); }},
        {"scan_duplicate_files", M::AsyncWrapper,
         [](const Json& a, const CallContext& ctx) -> Reply {
             DECODE(given, args::opt_u64(a, "minSizeKb", "scan_duplicate_files"));
             DECODE(scan_id, args::opt_string(a, "scanId", "scan_duplicate_files"));
             DECODE(min_bytes, args::opt_u64(a, "minSizeBytes", "scan_duplicate_files"));
             DECODE(roots, args::opt_strings(a, "roots", "scan_duplicate_files"));
             DECODE(remember, args::opt_bool(a, "rememberFingerprints", "scan_duplicate_files"));
             DECODE(rules, run_rules(a, "scan_duplicate_files"));
             uint64_t min_size_kb = given.value_or(1);
             duplicates::DuplicateQuery query{
                 .min_bytes = min_bytes.value_or(duplicates::kibibytes_to_bytes(min_size_kb)),
                 .roots = roots.value_or(std::vector<std::string>{}),
                 .fingerprints = {}};
             query.fingerprints.enabled = remember.value_or(true);
             return scan_task(
                 "scan_duplicate_files", {{"min_size_kb", debug_opt(given)}},
                 [&] {
                     LOG_INFO("pelmora_lib::duplicates", "Starting duplicate files scan",
                              {"min_size_kb", min_size_kb});
                 },
                 [&] {
                     return file_scan(scan_id, "duplicates", true, ctx, rules,
                                      [&](const ScanControl& control) {
                                          return duplicates::scan_duplicate_files_command(query, control);
                                      });
                 });
         }},
        {"clear_fingerprints", M::Sync,
         [](const Json&, const CallContext&) { return duplicates::clear_fingerprints_command(); }},
        {"analyze_home_directory", M::AsyncInTask,
         [](const Json& a, const CallContext& ctx) -> Reply {
             // Checked only: the handler has listed the scan under it.
             DECODE(scan_id, args::opt_string(a, "scanId", "analyze_home_directory"));
             DECODE(rules, run_rules(a, "analyze_home_directory"));
             return app::run_cancellable(ctx.scan.get(), [&](const CancelToken& token) {
                 return overview::analyze_home_directory_command(&token, &rules);
             });
         }},
        {"check_full_disk_access", M::Sync,
         [](const Json&, const CallContext&) { return permissions::check_full_disk_access_command(); }},
        {"scan_disk_for_explorer", M::AsyncInTask,
         [](const Json& a, const CallContext& ctx) -> Reply {
             disk_explorer::ExplorerArgs ea;
             DECODE(target, args::opt_string(a, "targetPath", "scan_disk_for_explorer"));
             DECODE(min_size, args::opt_f64(a, "minSizeMb", "scan_disk_for_explorer"));
             DECODE(depth, args::opt_u32(a, "maxDepth", "scan_disk_for_explorer"));
             DECODE(force, args::opt_bool(a, "forceRescan", "scan_disk_for_explorer"));
             DECODE(scan_id, args::opt_string(a, "scanId", "scan_disk_for_explorer"));
             DECODE(rules, run_rules(a, "scan_disk_for_explorer"));
             DECODE(history, history_choice(a, "scan_disk_for_explorer", true,
                                            history::explorer_settings(
                                                disk_explorer::threshold_bytes(min_size),
                                                depth.value_or(disk_explorer::kDefaultMaxDepth), rules)));
             if (auto comparable =
                     history::check_comparable(history::kExplorerSource, target.value_or("home"), history);
                 !comparable)
                 return fail(comparable.error());
             ea.target_path = target;
             ea.user_rules = std::move(rules);
             ea.min_size_mb = min_size;
             ea.max_depth = depth;
             ea.force_rescan = force;
             ea.scan_id = scan_id;
             return app::run_cancellable(ctx.scan.get(), [&](const CancelToken& token) {
                 return disk_explorer::scan_disk_for_explorer_command(
                     ea, ctx.events, &token, [&](disk_explorer::ExplorerResult& result) {
                         history::compare_explorer_scan(result, target.value_or("home"), history);
                     });
             });
         }},
        {"get_user_rules", M::Sync,
         [](const Json&, const CallContext&) { return rules::get_user_rules_command(); }},
        {"set_user_rules", M::Sync,
         [](const Json& a, const CallContext&) -> Reply {
             DECODE(folders, args::opt_strings(a, "excludedFolders", "set_user_rules"));
             DECODE(patterns, args::opt_strings(a, "excludedPatterns", "set_user_rules"));
             DECODE(references, args::opt_strings(a, "referenceFolders", "set_user_rules"));
             return rules::set_user_rules_command(rules::RulesChange{folders, patterns, references});
         }},
        {"list_scan_history", M::Sync,
         [](const Json& a, const CallContext&) -> Reply {
             DECODE(target, args::req_string(a, "targetPath", "list_scan_history"));
             DECODE(kind, args::opt_string(a, "kind", "list_scan_history"));
             return history::list_scan_history_command(kind.value_or(std::string(history::kExplorerSource)),
                                                       target);
         }},
        {"clear_scan_history", M::Sync,
         [](const Json&, const CallContext&) { return history::clear_scan_history_command(); }},
        {"cancel_scan", M::Sync,
         [](const Json& a, const CallContext&) -> Reply {
             DECODE(scan_id, args::req_string(a, "scanId", "cancel_scan"));
             return Json(app::cancel_scan(scan_id));
         }},
        {"get_unreadable_folder", M::Sync,
         [](const Json&, const CallContext&) { return permissions::get_unreadable_folder_command(); }},
        {"request_full_disk_access", M::Sync,
         [](const Json&, const CallContext&) { return permissions::request_full_disk_access_command(); }},
        {"get_debug_logging_switch", M::Sync,
         [](const Json&, const CallContext&) { return logging::get_debug_logging_switch_command(); }},
        {"is_debug_logging_enabled", M::Sync,
         [](const Json&, const CallContext&) { return logging::is_debug_logging_enabled_command(); }},
        {"open_full_disk_access_preferences", M::Sync,
         [](const Json&, const CallContext&) {
             return permissions::open_full_disk_access_preferences_command();
         }},
    };
}

}  // namespace

const std::vector<CommandSpec>& command_table() {
    static const std::vector<CommandSpec> table = build_table();
    return table;
}

const CommandSpec* find_command(std::string_view name) {
    const auto& t = command_table();
    auto it = std::find_if(t.begin(), t.end(), [&](const CommandSpec& c) { return c.name == name; });
    return it == t.end() ? nullptr : &*it;
}

bool handle_command(std::string_view name, const Json& args, const CallContext& ctx, Responder respond,
                    const SyncExecutor& run_sync) {
    const CommandSpec* spec = find_command(name);
    if (!spec) return false;
    CallContext task_ctx = ctx;
    if (spec->mode != CommandMode::Sync)
        task_ctx.scan = std::make_shared<app::ScanTicket>(app::stated_scan_id(args));
    auto work = [spec, args, task_ctx, respond = std::move(respond)] {
        Reply answer = fail("");
        try {
            answer = spec->run(args, task_ctx);
        } catch (const std::exception& e) {
            // A body that throws must still answer, and must not take the process down.
            answer = fail(std::string(spec->name) + " failed: " + e.what());
        }
        respond(std::move(answer));
    };
    if (spec->mode == CommandMode::Sync)
        run_sync(std::move(work));
    else
        runtime::spawn(std::move(work));
    return true;
}

}  // namespace pelmora
