#pragma once
// Reading the docker tool's text output: trimming and splitting into lines.
#include <string>
#include <string_view>
#include <vector>

namespace pelmora::junk {

// Removes white space (ASCII and the other Unicode white-space characters)
// from both ends of UTF-8 text.
std::string_view trim(std::string_view text);

// Lines end at "\n"; a "\r" before it is dropped; a final "\n" does not make
// an extra empty line.
std::vector<std::string_view> split_lines(std::string_view text);

// The text before the first "(", or all of it when there is none.
std::string_view before_paren(std::string_view text);

}  // namespace pelmora::junk
