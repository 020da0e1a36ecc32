/*
 * Turns user-given paths into absolute, normalized ones and prints error messages, prefixed with
 * the program name, on standard error.
 */
#include "cli/front_common.hpp"

#include <filesystem>
#include <iostream>

#include "cli/terminal_text.hpp"

namespace pelmora::cli {

std::string absolute_path(const std::string& given) {
    std::error_code ec;
    std::filesystem::path path = std::filesystem::absolute(given, ec);
    if (ec) return given;
    std::string text = path.lexically_normal().native();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

void print_error(const std::string& message) {
    std::cerr << "pelmora: " << shown(message, output_of(stderr)) << "\n";
}

}  // namespace pelmora::cli
