#pragma once
// A shell pattern expands to the names in the current folder, and a name
// that begins with "-" then reads as an option: `pelmora clean *` beside
// files named --permanent and -y would delete the other files for good
// without asking. So a word that the command line reads as an option but
// that also names a file here is refused; words after "--" are paths and
// never refused.
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pelmora::cli {

// Whether the command line reads `word`, written before any "--", as an
// option: "--name..." and "-x..." are options; "-", "--" and a "-" before a
// digit (a negative number) are not.
bool reads_as_option(std::string_view word);

// The first of `words` (the arguments after the program's name) that reads
// as an option and names an existing entry of the current folder (a link
// included, whatever it points to).
std::optional<std::string> option_naming_a_file(std::span<const std::string> words);

// What the user is told about such a word.
std::string option_file_refusal(std::string_view word);

}  // namespace pelmora::cli
