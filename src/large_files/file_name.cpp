#include "large_files/file_name.hpp"

#include <string_view>

#include "platform/text.hpp"

namespace pelmora::large_files {

std::string_view last_component(std::string_view text) {
    while (text.size() > 1 && text.back() == '/') text.remove_suffix(1);
    auto slash = text.rfind('/');
    std::string_view name = slash == std::string_view::npos ? text : text.substr(slash + 1);
    if (name == "." || name == ".." || name == "/") return {};
    return name;
}

std::string display_name(const std::filesystem::path& path) {
    std::string_view name = last_component(path.native());
    if (name.empty()) return "Unknown";
    return platform::lossy_utf8(name);
}

std::string lower_extension(const std::filesystem::path& path) {
    std::string_view name = last_component(path.native());
    auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    std::string_view ext = name.substr(dot + 1);
    if (ext.empty() || platform::lossy_utf8(ext) != ext) return {};
    return platform::to_lower_unicode(ext);
}

}  // namespace pelmora::large_files
