/*
 * Moves one item into the Trash on its own file system. First it creates a new info file under a
 * candidate name, which claims that name. Then it renames the item into files/ under the same name
 * without replacing anything there. If either step finds the name taken, it tries the next
 * numbered name, up to kMaxAttempts. A rename that fails removes the info file just written. A
 * folder that is moved in gets its size recorded in the Trash's size cache.
 */
#include "cleanup/trash_move.hpp"

#include <fmt/format.h>

#include <cerrno>

#include "cleanup/trash_directory_sizes.hpp"
#include "cleanup/trash_info_file.hpp"
#include "platform/freedesktop_trash.hpp"
#include "platform/os_error.hpp"
#include "platform/safe_remove.hpp"

namespace pelmora::cleanup {
namespace {

// Byte limit for one folder entry; "<entry>" plus the info suffix must fit in it.
constexpr size_t kNameMax = 255;
constexpr unsigned kMaxAttempts = 10000;

// Cuts `text` to at most `size` bytes without splitting a UTF-8 sequence.
std::string cut_at_character(const std::string& text, size_t size) {
    if (text.size() <= size) return text;
    while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80) --size;
    return text.substr(0, size);
}

// What Path= records: the full path in the home Trash, the path below the
// top in a volume's Trash, so the volume keeps its Trash when mounted elsewhere.
std::string recorded_path(const platform::OpenTrash& trash, const std::string& original) {
    if (trash.home) return original;
    const std::string& top = trash.base.native();
    // For a volume mounted at "/", only the leading slash is dropped: "/srv/x" records "srv/x".
    if (top == "/") return original.substr(1);
    // The '/' check keeps top "/mnt/data" from matching "/mnt/database/x"; "/mnt/data/a/b" records
    // "a/b", and the size check leaves the top itself recorded whole.
    if (original.starts_with(top) && original.size() > top.size() + 1 && original[top.size()] == '/')
        return original.substr(top.size() + 1);
    return original;
}

TrashFailure failure(int err, const std::string& what) {
    return TrashFailure{.reason = fmt::format("{} ({})", what, platform::os_error_text(err))};
}

// Keeps the desktop's cached total of the Trash in step with a folder moved in.
void note_folder_size(const platform::OpenTrash& trash, const std::string& entry,
                      const std::string& info_name) {
    auto st = platform::stat_at(trash.files.get(), entry.c_str(), false);
    if (!st || st->type != platform::EntryType::Directory) return;
    auto info_time = platform::modified_ns_at(trash.info.get(), info_name);
    // Without the info file's time nothing is cached; the time goes in as whole seconds.
    if (!info_time) return;
    uint64_t bytes = disk_usage(platform::path_through_descriptor(trash.files.get(), entry));
    record_directory_size(trash.folder.get(), entry, bytes, *info_time / 1'000'000'000);
}

}  // namespace

std::string trash_entry_name(const std::string& name, unsigned attempt) {
    std::string stem = name;
    std::string ext;
    // A leading dot starts a hidden name, not an extension.
    if (auto dot = name.rfind('.'); dot != std::string::npos && dot > 0 && name.size() - dot <= 16) {
        stem = name.substr(0, dot);
        ext = name.substr(dot);
    }
    std::string number = attempt > 1 ? "." + std::to_string(attempt) : "";
    // The numbered part and the extension are kept whole; only the stem is shortened to fit.
    size_t room = kNameMax - kInfoSuffix.size() - number.size() - ext.size();
    return cut_at_character(stem, room) + number + ext;
}

std::expected<TrashedItem, TrashFailure> move_to_trash(int dir, const std::filesystem::path& resolved_folder,
                                                       const std::string& name,
                                                       std::chrono::system_clock::time_point when) {
    auto trash = platform::trash_for_folder(dir, resolved_folder);
    if (!trash)
        return std::unexpected(failure(trash.error(), "no Trash folder can be used on its file system"));

    std::string original = resolved_folder.native();
    platform::append_path_component(original, name);
    // The info text is the same for every attempt; only the name changes.
    const std::string info_text = trash_info_text(recorded_path(*trash, original), deletion_date(when));

    for (unsigned attempt = 1; attempt <= kMaxAttempts; ++attempt) {
        std::string entry = trash_entry_name(name, attempt);
        std::string info_name = entry + std::string(kInfoSuffix);
        // A stem cut to nothing, or a name that would be "." or "..", is skipped for the next
        // number.
        if (entry.empty() || entry == "." || entry == "..") continue;
        int err = platform::create_new_file_at(trash->info.get(), info_name, info_text);
        // Another item's info file holds this name, so the next number is tried.
        if (err == EEXIST) continue;
        if (err != 0) return std::unexpected(failure(err, "its Trash info file cannot be written"));

        err = platform::rename_no_replace_at(dir, name, trash->files.get(), entry);
        if (err == 0) {
            note_folder_size(*trash, entry, info_name);
            return TrashedItem{.trash = trash->dir, .name = entry};
        }
        // The info file is removed on every failed rename, so no info file is left naming an item
        // that is not there.
        platform::unlink_file_at(trash->info.get(), info_name);
        if (err == EEXIST) continue;  // an item without its info file holds the name
        // A Trash on another file system cannot take it by rename, and the item stays where it is.
        if (err == EXDEV)
            return std::unexpected(failure(
                err, "it cannot be renamed into a Trash on its own file system, and it is not copied"));
        // ENOENT marks the item as gone, as opposed to refused.
        return std::unexpected(TrashFailure{.reason = platform::os_error_text(err), .gone = err == ENOENT});
    }
    // Reached only after kMaxAttempts names were each taken.
    return std::unexpected(failure(EEXIST, "every name for it in the Trash is taken"));
}

}  // namespace pelmora::cleanup
