#pragma once
// The extension table behind both the type label of a listed file and its
// fallback icon: one row per kind of file.
#include <filesystem>
#include <string>
#include <string_view>

namespace pelmora::large_files {

// Type label of a lower-cased extension: the table's label, else the
// extension in upper case ("txt" -> "TXT"), else "" when there is none.
std::string file_type_for_extension(std::string_view lower_ext);

// "Folder" for a directory, else the label of the path's extension.
std::string file_type(const std::filesystem::path& path, bool is_directory);

// Emoji of a lower-cased extension; a folder or plain-document emoji when the
// table has no row for it.
std::string_view fallback_emoji(std::string_view lower_ext, bool is_directory);

}  // namespace pelmora::large_files
