#include "cleanup/image_mime.hpp"

#include <string>

#include "platform/text.hpp"

namespace pelmora::cleanup {
namespace {

std::string_view last_component(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string_view mime_for_path(std::string_view path) {
    std::string_view name = last_component(path);
    if (name == "..") return kUnknownMime;
    auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return kUnknownMime;
    std::string_view ext = name.substr(dot + 1);
    if (platform::lossy_utf8(ext) != ext) return kUnknownMime;
    std::string lower(ext);
    for (auto& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    for (const auto& type : kImageTypes) {
        if (type.extension == lower) return type.mime;
    }
    return kUnknownMime;
}

}  // namespace pelmora::cleanup
