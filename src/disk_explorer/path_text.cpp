#include "disk_explorer/path_text.hpp"

namespace pelmora::disk_explorer {

std::optional<std::string_view> last_component(std::string_view path) {
    while (!path.empty()) {
        while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
        auto slash = path.rfind('/');
        std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
        if (last == ".") {
            path = slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
            if (path == "/") return std::nullopt;
            continue;
        }
        if (last.empty() || last == "..") return std::nullopt;
        return last;
    }
    return std::nullopt;
}

std::string join_path(std::string_view base, std::string_view name) {
    std::string out(base);
    if (!out.empty() && out.back() != '/') out += '/';
    out += name;
    return out;
}

}  // namespace pelmora::disk_explorer
