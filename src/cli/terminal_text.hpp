#pragma once
// Text for people goes to a terminal or to another program. On a terminal
// the names the program prints show their control characters escaped (see
// base/control_escape.hpp), so a file named with ESC [2J cannot clear the
// screen and one with a line feed cannot split a row; through a pipe or
// into a file they stay exact, as in --json and --csv.
#include <cstdio>
#include <string>
#include <string_view>

namespace pelmora::cli {

enum class Output { Exact, Terminal };

// Terminal when `stream` is one.
Output output_of(std::FILE* stream);

// `text` as `output` shows it.
std::string shown(std::string_view text, Output output);

}  // namespace pelmora::cli
