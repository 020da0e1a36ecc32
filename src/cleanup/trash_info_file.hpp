#pragma once
// The text of a freedesktop Trash info file, info/<name>.trashinfo:
//
//   [Trash Info]
//   Path=/home/ann/My%20Notes.txt
//   DeletionDate=2025-03-07T14:02:09
//
// Path is percent-encoded (a name may hold any byte but "/" and NUL, a line
// break included), DeletionDate is the local time of the move. Reading and
// writing touch no disk, so any text can be fed to the reader.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace pelmora::cleanup {

// The info file of files/<name> is info/<name> with this ending.
inline constexpr std::string_view kInfoSuffix = ".trashinfo";

struct TrashInfo {
    std::string path;           // decoded; absolute, or relative to the Trash's base folder
    std::string deletion_date;  // as written; empty when the file gives none
};

// Every byte but the unreserved URI characters and "/" as %XX.
std::string percent_encode_path(std::string_view path);
// %XX back to bytes; nullopt for a "%" not followed by two hex digits.
std::optional<std::string> percent_decode(std::string_view text);

std::string trash_info_text(std::string_view path, std::string_view deletion_date);

// The first Path and DeletionDate of the "[Trash Info]" group. nullopt when
// the group or its Path is missing, the Path is badly encoded, empty, or
// decodes to a NUL byte.
std::optional<TrashInfo> parse_trash_info(std::string_view text);

// YYYY-MM-DDThh:mm:ss in the local time zone.
std::string deletion_date(std::chrono::system_clock::time_point when);

}  // namespace pelmora::cleanup
