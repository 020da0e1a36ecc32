#include "large_files/file_type.hpp"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "large_files/file_name.hpp"
#include "platform/text.hpp"

namespace pelmora::large_files {

namespace {

struct Kind {
    std::initializer_list<std::string_view> extensions;
    std::string_view label;
    std::string_view emoji;
};

// Several labels share an emoji (disk images, installers and applications).
const std::array<Kind, 14> kKinds{{
    {{"7z", "gz", "xz", "zip", "rar", "tar", "bz2"}, "Archive", "\U0001F4E6"},
    {{"db", "sql", "sqlite"}, "Database", "\U0001F5C4\uFE0F"},
    {{"mp4", "mov", "avi", "mkv", "wmv", "flv", "m4v", "webm"}, "Video", "\U0001F3AC"},
    {{"jpg", "png", "gif", "bmp", "raw", "jpeg", "tiff", "webp", "heic"}, "Image", "\U0001F5BC\uFE0F"},
    {{"mp3", "wav", "aac", "ogg", "m4a", "wma", "flac"}, "Audio", "\U0001F3B5"},
    {{"pdf"}, "PDF", "\U0001F4D5"},
    {{"doc", "docx"}, "Word Document", "\U0001F4D8"},
    {{"xls", "xlsx"}, "Spreadsheet", "\U0001F4D7"},
    {{"ppt", "pptx"}, "Presentation", "\U0001F4D9"},
    {{"dmg"}, "Disk Image", "\U0001F4BF"},
    {{"pkg"}, "Installer", "\U0001F4BF"},
    {{"app"}, "Application", "\U0001F4BF"},
    {{"iso"}, "ISO Image", "\U0001F4BF"},
    {{"vdi", "vhd", "vmdk"}, "Virtual Machine", "\U0001F5A5\uFE0F"},
}};

constexpr std::string_view kFolderEmoji = "\U0001F4C1";
constexpr std::string_view kDocumentEmoji = "\U0001F4C4";

const Kind* find_kind(std::string_view lower_ext) {
    if (lower_ext.empty()) return nullptr;
    for (const Kind& kind : kKinds) {
        if (std::ranges::find(kind.extensions, lower_ext) != kind.extensions.end()) return &kind;
    }
    return nullptr;
}

}  // namespace

std::string file_type_for_extension(std::string_view lower_ext) {
    if (const Kind* kind = find_kind(lower_ext)) return std::string(kind->label);
    return platform::to_upper_unicode(lower_ext);
}

std::string file_type(const std::filesystem::path& path, bool is_directory) {
    if (is_directory) return "Folder";
    return file_type_for_extension(lower_extension(path));
}

std::string_view fallback_emoji(std::string_view lower_ext, bool is_directory) {
    if (const Kind* kind = find_kind(lower_ext)) return kind->emoji;
    return is_directory ? kFolderEmoji : kDocumentEmoji;
}

}  // namespace pelmora::large_files
