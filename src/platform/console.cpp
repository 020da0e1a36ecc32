#include "platform/console.hpp"

#include <sys/ioctl.h>
#include <unistd.h>

#include <iostream>

namespace pelmora::platform {

bool is_terminal(std::FILE* stream) {
    return stream != nullptr && ::isatty(::fileno(stream)) == 1;
}

std::optional<int> terminal_columns(std::FILE* stream) {
    if (!is_terminal(stream)) return std::nullopt;
    winsize size{};
    if (::ioctl(::fileno(stream), TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return std::nullopt;
    return static_cast<int>(size.ws_col);
}

std::optional<std::string> read_terminal_line() {
    if (!is_terminal(stdin)) return std::nullopt;
    std::string line;
    if (!std::getline(std::cin, line)) return std::nullopt;
    return line;
}

}  // namespace pelmora::platform
