#include "cleanup/deletion.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>

#include "cleanup/delete_result.hpp"
#include "cleanup/deletion_target.hpp"
#include "cleanup/docker_cleanup.hpp"
#include "cleanup/item_size.hpp"
#include "cleanup/log_target.hpp"
#include "cleanup/rotated_logs.hpp"
#include "cleanup/rule_refusal.hpp"
#include "cleanup/trash_info.hpp"
#include "cleanup/trash_move.hpp"
#include "logging/log.hpp"
#include "logging/path_hash.hpp"
#include "logging/paths.hpp"
#include "logging/record_line.hpp"
#include "platform/dir_entries.hpp"
#include "platform/os_error.hpp"
#include "platform/safe_remove.hpp"
#include "platform/text.hpp"

namespace pelmora::cleanup {
namespace {

constexpr std::string_view kDockerPrefix = "docker:";

bool is_docker_path(const std::string& path) {
    return path.starts_with(kDockerPrefix);
}

// ["docker:containers", "docker:buildcache"]
std::string quoted_list(const std::vector<std::string>& items) {
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out += ", ";
        out += '"';
        for (char c : platform::lossy_utf8(items[i])) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        out += '"';
    }
    return out + "]";
}

std::string refusal_text(Refusal refusal, const std::string& path) {
    return refusal == Refusal::SystemPath ? fmt::format("Cannot delete protected system path: {}", path)
                                          : fmt::format("Cannot delete user home directory: {}", path);
}

void log_blocked(Refusal refusal, const std::string& path) {
    const char* message = refusal == Refusal::SystemPath
                              ? "BLOCKED: Attempted to delete protected system path"
                              : "BLOCKED: Attempted to delete user home directory";
    LOG_ERROR(kTarget, message, {"path_hash", logging::hash_path(path)});
}

void skip_missing(const DeletionTarget& target) {
    LOG_DEBUG(kTarget, "Path does not exist, skipping", {"path", platform::lossy_utf8(target.received)});
}

void record_failure(const DeletionTarget& target, const std::string& reason, DeleteResult& result) {
    LOG_WARN(kTarget, "Failed to delete item", {"path_hash", logging::hash_path(target.received)},
             {"error", reason});
    result.failed.push_back(fmt::format("{}: {}", platform::lossy_utf8(target.received), reason));
}

void record_failure(const DeletionTarget& target, int err, DeleteResult& result) {
    record_failure(target, platform::os_error_text(err), result);
}

// The scans list a name that is not valid UTF-8 with U+FFFD in place of each
// bad byte, so such a path names another file or none: it is never looked up.
bool holds_replacement_character(const std::string& path) {
    return path.find("\xEF\xBF\xBD") != std::string::npos;
}

// What a request holds in common for each of its items.
struct RequestContext {
    Mode mode = Mode::Permanent;
    std::string today;                         // the current log's date
    std::vector<platform::MountEntry> mounts;  // read for moves to the Trash only
    platform::FreedFiles freed;                // a file with several names frees once, at its last
    UserRules rules;                           // with resolved folders
    bool keep_reference_copies = false;
};

void delete_one(const DeletionTarget& target, RequestContext& request, DeleteResult& result) {
    const Mode mode = request.mode;
    if (holds_replacement_character(target.received))
        return record_failure(
            target, "the name holds characters that could not be read exactly, so it is not removed", result);
    if (auto reason = rule_refusal(request.rules, target, request.keep_reference_copies); !reason.empty())
        return record_failure(target, reason, result);
    if (auto reason = pin_failure(target); !reason.empty()) return record_failure(target, reason, result);
    if (!target.parent) return skip_missing(target);
    auto dir = platform::open_dir_no_links(*target.parent);
    if (!dir) {
        // A link that appeared on the checked way since the check: refuse to follow it.
        if (dir.error() == ELOOP) return record_failure(target, ELOOP, result);
        return skip_missing(target);
    }
    if (!platform::stat_at(dir->get(), target.name.c_str(), true)) return skip_missing(target);
    if (!received_names_pinned(target, dir->get())) return skip_missing(target);

    if (logging::is_log_folder(target.normalised) || logging::is_log_folder(target.resolved_text())) {
        // The folder holds today's log, which is never moved; rotated logs are only ever removed.
        if (mode == Mode::ToTrash)
            return record_failure(
                target,
                "the log folder is never moved to the Trash; its rotated logs can be removed permanently",
                result);
        LOG_INFO(kTarget, "Deleting Pelmora rotated logs only (keeping current log)");
        auto removed = remove_rotated_logs(dir->get(), target.name, request.today);
        result.deleted_count += removed.count;
        result.deleted_size += removed.bytes;
        return;
    }

    // What is mounted at the item lies on another file system than its
    // folder, even a bind mount of the same one: neither emptied nor measured.
    if (platform::is_mount_point_at(dir->get(), target.name)) return record_failure(target, EBUSY, result);
    // Removal leaves a mount below the item alone; a move would carry it
    // into the Trash, where emptying the Trash erases what it shows.
    if (mode == Mode::ToTrash && platform::holds_mount_point(request.mounts, target.resolved_text()))
        return record_failure(target, EBUSY, result);
    if (mode == Mode::ToTrash && trash_holding(target))
        return record_failure(target, "it is in the Trash already", result);

    const ItemSize size = measure_item(dir->get(), target.name, &request.freed);
    if (mode == Mode::ToTrash) {
        auto moved = move_to_trash(dir->get(), *target.parent, target.name, std::chrono::system_clock::now());
        if (!moved && moved.error().gone) return skip_missing(target);  // gone since it was measured
        if (!moved) return record_failure(target, moved.error().reason, result);
        LOG_INFO(kTarget, "Moved item to Trash", {"path_hash", logging::hash_path(target.received)},
                 {"size_bytes", size.bytes}, {"is_dir", size.is_dir});
        LOG_DEBUG(kTarget, "Trash entry", {"path", platform::lossy_utf8(target.received)},
                  {"trash", platform::lossy_utf8(moved->trash.native())},
                  {"name", platform::lossy_utf8(moved->name)});
        result.trashed.push_back(target.received);
    } else {
        int err = platform::remove_entry_at(dir->get(), target.name);
        if (err == ENOENT) return skip_missing(target);  // gone since it was measured
        if (err != 0) return record_failure(target, err, result);
        LOG_INFO(kTarget, "Deleted item", {"path_hash", logging::hash_path(target.received)},
                 {"size_bytes", size.bytes}, {"is_dir", size.is_dir});
    }
    result.deleted_count += 1;
    result.deleted_size += size.bytes;
}

}  // namespace

Reply delete_files_command(const std::vector<std::string>& paths, Mode mode, const RequestRules& rules) {
    logging::Span span("delete_files", {{"path_count", paths.size()}});
    LOG_INFO(kTarget, "Starting deletion of files", {"count", paths.size()},
             {"paths", logging::hash_paths(paths)});

    // Every path is checked before anything at all is removed.
    const auto homes = home_folders();
    std::vector<DeletionTarget> targets;
    std::vector<std::string> docker_paths;
    for (const auto& path : paths) {
        if (is_docker_path(path)) {
            docker_paths.push_back(path);
            continue;
        }
        DeletionTarget target = pin_target(path);
        if (auto refusal = target_refusal(target, homes)) {
            log_blocked(*refusal, path);
            return fail(refusal_text(*refusal, path));
        }
        targets.push_back(std::move(target));
    }

    DeleteResult result;
    LOG_INFO(kTarget, fmt::format("Docker items in deletion request: {}", quoted_list(docker_paths)),
             {"docker_count", docker_paths.size()});
    if (!docker_paths.empty() && mode == Mode::ToTrash) {
        // Docker resources are pruned by Docker itself; there is no Trash to keep them in.
        for (const auto& path : docker_paths)
            result.failed.push_back(fmt::format("{}: Docker items cannot be moved to the Trash", path));
    } else if (!docker_paths.empty()) {
        for (auto& timed_out : run_docker_cleanup()) result.failed.push_back(std::move(timed_out));
        result.deleted_count += docker_paths.size();
    }

    RequestContext request{
        .mode = mode,
        .today = logging::utc_date(std::chrono::system_clock::now()),
        .mounts = mode == Mode::ToTrash ? platform::read_mount_table() : std::vector<platform::MountEntry>{},
        .freed = {},
        .rules = resolved_rules(rules.rules),
        .keep_reference_copies = rules.keep_reference_copies};
    std::vector<std::filesystem::path> trashes;
    for (const auto& target : targets) {
        delete_one(target, request, result);
        if (mode == Mode::ToTrash) continue;
        if (auto trash = trash_holding(target); trash && std::ranges::find(trashes, *trash) == trashes.end())
            trashes.push_back(*trash);
    }
    // After the items, so an item that could not be removed keeps its info file.
    for (const auto& trash : trashes) remove_orphan_trash_info(trash);

    LOG_INFO(kTarget, "Deletion complete", {"deleted_count", result.deleted_count},
             {"deleted_size_bytes", result.deleted_size}, {"failed_count", result.failed.size()});
    return Json(result);
}

}  // namespace pelmora::cleanup
