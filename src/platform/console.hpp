#pragma once
// What the program needs to know of the terminal it talks to.
#include <cstdio>
#include <optional>
#include <string>

namespace pelmora::platform {

// True when `stream` is a terminal (not a pipe, a file or /dev/null).
bool is_terminal(std::FILE* stream);

// The terminal's width in columns; nothing when `stream` is no terminal or
// the width is unknown.
std::optional<int> terminal_columns(std::FILE* stream);

// One line typed on the controlling terminal (without its newline); nothing
// at end of input or when there is no terminal to read.
std::optional<std::string> read_terminal_line();

}  // namespace pelmora::platform
