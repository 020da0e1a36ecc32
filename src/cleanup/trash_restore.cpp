#include "cleanup/trash_restore.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <expected>
#include <map>
#include <optional>

#include "cleanup/deletion_target.hpp"
#include "cleanup/item_size.hpp"
#include "cleanup/log_target.hpp"
#include "cleanup/trash_directory_sizes.hpp"
#include "cleanup/trash_entries.hpp"
#include "cleanup/trash_info_file.hpp"
#include "logging/log.hpp"
#include "logging/path_hash.hpp"
#include "platform/dir_entries.hpp"
#include "platform/freedesktop_trash.hpp"
#include "platform/os_error.hpp"
#include "platform/safe_remove.hpp"
#include "platform/text.hpp"

namespace pelmora::cleanup {
namespace {

struct Entry {
    size_t trash = 0;  // index into the Trash list
    TrashEntry item;
};

std::string refusal_text(Refusal refusal, const std::string& path) {
    return refusal == Refusal::SystemPath ? fmt::format("Cannot restore to protected system path: {}", path)
                                          : fmt::format("Cannot restore to user home directory: {}", path);
}

// The entries of the Trash folders that items of one volume can be in, by
// original path; read once per request, however many paths it holds.
struct TrashIndex {
    std::vector<platform::OpenTrash> trashes;
    std::multimap<std::string, Entry> by_original;
};

TrashIndex read_index(const std::filesystem::path& folder) {
    TrashIndex index{.trashes = platform::trashes_for_folder(folder), .by_original = {}};
    for (size_t t = 0; t < index.trashes.size(); ++t)
        for (TrashEntry& item : read_trash_entries(index.trashes[t])) {
            std::string original = item.original;
            index.by_original.emplace(std::move(original), Entry{.trash = t, .item = std::move(item)});
        }
    return index;
}

// The most recent entry, by deletion date and then by the info file's time,
// that came from one of `originals` and whose item is still in files/, with
// the original it came from.
std::optional<std::pair<Entry, std::string>> latest_entry(const TrashIndex& index,
                                                          const std::vector<std::string>& originals) {
    std::optional<std::pair<Entry, std::string>> best;
    for (const auto& original : originals) {
        auto [from, to] = index.by_original.equal_range(original);
        for (auto it = from; it != to; ++it) {
            const Entry& entry = it->second;
            if (!platform::stat_at(index.trashes[entry.trash].files.get(), entry.item.name.c_str(), false))
                continue;
            if (!best || entry.item.recency() > best->first.item.recency()) best.emplace(entry, original);
        }
    }
    return best;
}

// The place a path names once the links of its existing part are resolved,
// with the missing folders below that part as written: a restore makes them
// again. nullopt when the existing part cannot be resolved.
std::optional<std::string> resolved_destination(const DeletionTarget& target) {
    if (target.parent) return target.resolved_text();
    if (target.unresolved != ENOENT || target.normalised.empty()) return std::nullopt;
    std::string existing = target.normalised;
    while (existing != "/") {
        auto slash = existing.rfind('/');
        existing.resize(slash == 0 ? 1 : slash);
        auto resolved = platform::resolve_folder(existing, platform::LinkTrust::OwnOrRoot);
        if (resolved) {
            std::string out = *resolved == "/" ? std::string() : *resolved;
            return out + target.normalised.substr(existing == "/" ? 0 : existing.size());
        }
        if (resolved.error() != ENOENT) return std::nullopt;
    }
    return std::nullopt;
}

// Opens the folder `folder` that an item goes back into, making the folders
// that are missing on the way; never through a link, and never making a
// protected folder or a home; else the reason.
std::expected<platform::UniqueFd, std::string> open_destination(const std::string& folder,
                                                                const std::vector<std::string>& homes) {
    auto opened = platform::open_or_make_dir_no_links(
        folder, [&](const std::string& missing) { return !protected_path_refusal(missing, homes); });
    if (opened) return std::move(*opened);
    const auto& failure = opened.error();
    if (failure.error == ELOOP)
        return std::unexpected(fmt::format(
            "a symbolic link now stands where the folder {} was, and nothing is restored through a link",
            platform::lossy_utf8(failure.folder)));
    if (failure.error == ENOENT)
        return std::unexpected(
            fmt::format("the folder it was in no longer exists, and {} is a protected or home folder that is "
                        "not made again",
                        platform::lossy_utf8(failure.folder)));
    return std::unexpected(fmt::format("the folder {} cannot be opened or made ({})",
                                       platform::lossy_utf8(failure.folder),
                                       platform::os_error_text(failure.error)));
}

// Empty on success, else the reason.
std::string restore_one(const DeletionTarget& target, const std::vector<std::string>& homes,
                        std::map<std::string, TrashIndex>& indexes, RestoreResult& result) {
    if (target.received.find("\xEF\xBF\xBD") != std::string::npos)
        return "the name holds characters that could not be read exactly, so it is not restored";
    if (target.normalised.empty() || target.normalised == "/")
        return "nothing in the Trash came from this path";
    if (auto reason = pin_failure(target); !reason.empty()) return reason;

    // Looked up by the path with its links resolved, and as written: an item
    // is recorded with the links of its folder resolved at the time.
    const auto resolved = resolved_destination(target);
    std::vector<std::string> originals{target.normalised};
    if (resolved && *resolved != target.normalised) originals.insert(originals.begin(), *resolved);
    const std::filesystem::path volume_folder = std::filesystem::path(originals.front()).parent_path();
    auto top = platform::volume_top_of(volume_folder).value_or("/");
    auto index = indexes.find(top.native());
    if (index == indexes.end()) index = indexes.emplace(top.native(), read_index(volume_folder)).first;
    auto found = latest_entry(index->second, originals);
    if (!found) return "nothing in the Trash came from this path";
    const auto& [entry, original] = *found;
    const auto& trash = index->second.trashes[entry.trash];

    // The item goes back to exactly the place it was recorded at, reached
    // without following a link: a link put where one of its folders was
    // could lead anywhere.
    if (auto refusal = protected_path_refusal(original, homes))
        return refusal_text(*refusal, platform::lossy_utf8(original));
    const auto slash = original.rfind('/');
    const std::string folder = slash == 0 ? "/" : original.substr(0, slash);
    const std::string name = original.substr(slash + 1);
    auto dir = open_destination(folder, homes);
    if (!dir) return dir.error();
    constexpr const char* kTaken = "something exists at this path now, so it is not restored over it";
    if (platform::stat_at(dir->get(), name.c_str(), false)) return kTaken;

    const std::string& entry_name = entry.item.name;
    const ItemSize size = measure_item(trash.files.get(), entry_name);
    int err = platform::rename_no_replace_at(trash.files.get(), entry_name, dir->get(), name);
    if (err == EEXIST) return kTaken;
    if (err != 0) return platform::os_error_text(err);
    platform::unlink_file_at(trash.info.get(), entry_name + std::string(kInfoSuffix));
    if (size.is_dir) forget_directory_sizes(trash.folder.get(), {entry_name});

    LOG_INFO(kTarget, "Restored item from Trash", {"path_hash", logging::hash_path(target.received)},
             {"size_bytes", size.bytes}, {"is_dir", size.is_dir});
    result.restored_count += 1;
    result.restored_size += size.bytes;
    result.restored.push_back(target.received);
    return {};
}

}  // namespace

void to_json(Json& j, const RestoreResult& r) {
    j = Json::object();
    j["restored_count"] = r.restored_count;
    j["restored_size"] = r.restored_size;
    j["restored"] = r.restored;
    j["failed"] = r.failed;
}

Reply restore_from_trash_command(const std::vector<std::string>& paths) {
    logging::Span span("restore_from_trash", {{"path_count", paths.size()}});
    LOG_INFO(kTarget, "Starting restore from Trash", {"count", paths.size()},
             {"paths", logging::hash_paths(paths)});

    // Every destination is checked before anything at all is moved back.
    const auto homes = home_folders();
    std::vector<DeletionTarget> targets;
    for (const auto& path : paths) {
        DeletionTarget target = pin_target(path);
        if (auto refusal = target_refusal(target, homes)) {
            LOG_ERROR(kTarget, "BLOCKED: Attempted to restore to a protected path",
                      {"path_hash", logging::hash_path(path)});
            return fail(refusal_text(*refusal, path));
        }
        targets.push_back(std::move(target));
    }

    RestoreResult result;
    std::map<std::string, TrashIndex> indexes;  // by volume top
    for (const auto& target : targets) {
        std::string reason = restore_one(target, homes, indexes, result);
        if (reason.empty()) continue;
        LOG_WARN(kTarget, "Failed to restore item", {"path_hash", logging::hash_path(target.received)},
                 {"error", reason});
        result.failed.push_back(fmt::format("{}: {}", platform::lossy_utf8(target.received), reason));
    }

    LOG_INFO(kTarget, "Restore complete", {"restored_count", result.restored_count},
             {"restored_size_bytes", result.restored_size}, {"failed_count", result.failed.size()});
    return Json(result);
}

}  // namespace pelmora::cleanup
