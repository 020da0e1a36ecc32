#pragma once
// How the scans name a file: the last path component as display text, and the
// lower-cased extension that drives the type label and the icon.
#include <filesystem>
#include <string>
#include <string_view>

namespace pelmora::large_files {

// Last path component as raw bytes (trailing slashes ignored); empty for
// "/", "." and "..".
std::string_view last_component(std::string_view path);

// Last path component as UTF-8 text (invalid sequences replaced); "Unknown"
// when the path has none.
std::string display_name(const std::filesystem::path& path);

// Text after the last "." of the last component, fully lower-cased. Empty when
// there is none: no dot, a name that is a dot followed by text without another
// dot (".bashrc"), a trailing dot, or an extension that is not valid UTF-8.
std::string lower_extension(const std::filesystem::path& path);

}  // namespace pelmora::large_files
