#pragma once
// What every subcommand for people does the same way: paths made absolute
// before a command sees them, and messages on standard error.
#include <string>

namespace pelmora::cli {

// `given` as an absolute, lexically normal path without a trailing slash:
// "." or "../x" must not slip past the refusals that compare whole paths.
std::string absolute_path(const std::string& given);

// "pelmora: <message>" on standard error; the paths it holds show their
// control characters escaped when standard error is a terminal.
void print_error(const std::string& message);

}  // namespace pelmora::cli
