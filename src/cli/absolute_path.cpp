/*
 * Makes a path absolute and lexically normal, and drops trailing slashes unless the result is "/".
 * If that fails, the path comes back unchanged.
 */
#include "cli/absolute_path.hpp"

#include <filesystem>

namespace pelmora::cli {

std::string absolute_path(const std::string& given) {
    std::error_code ec;
    std::filesystem::path path = std::filesystem::absolute(given, ec);
    if (ec) return given;
    std::string text = path.lexically_normal().native();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

}  // namespace pelmora::cli
