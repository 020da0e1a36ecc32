#pragma once
// File icons for the review screens: the system's icon as a
// "data:image/png;base64," URL when the platform renders one, else an emoji
// chosen by extension. Icons are cached for the life of the process, keyed by
// extension, so a scan pays for at most one lookup per kind of file.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace pelmora::large_files {

// Process-wide icon cache shared by every scan. The lock is held only for a
// look-up or an insertion, never while an icon is produced.
struct IconCache {
    std::mutex lock;
    std::map<std::string, std::string> icons;
};
IconCache& ICON_CACHE();

// What the caller knows of the path: a name without an extension is looked
// up on the disk (folder or document) unless it is known to be a file, as
// it is for every file a scan lists (a million looks cost seconds).
enum class PathIs : uint8_t { Unknown, File };

// Cache key: the whole path for an application bundle (each has its own
// icon), the lower-cased extension otherwise, "_dir" or "_file" without one.
std::string icon_cache_key(const std::filesystem::path& path, PathIs is = PathIs::Unknown);

// The file's icon; never fails.
std::string get_file_icon(const std::filesystem::path& path, PathIs is = PathIs::Unknown);

// The emoji for the path's extension (folder or document without one).
std::string get_fallback_icon(const std::filesystem::path& path, PathIs is = PathIs::Unknown);

// get_file_icon with the system icon source given; the tests count lookups through it.
using IconSource = std::function<std::optional<std::string>(const std::filesystem::path&)>;
std::string get_file_icon_from(const std::filesystem::path& path, const IconSource& source,
                               PathIs is = PathIs::Unknown);

}  // namespace pelmora::large_files
