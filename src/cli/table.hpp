#pragma once
// Aligned columns for the terminal: every column as wide as its widest cell
// (counted in characters, not bytes), numbers right-aligned, two spaces
// between columns, the last left-aligned column never padded. The tables go
// to standard output, so by default every cell is shown as it suits that
// (control characters escaped on a terminal, see cli/terminal_text.hpp).
#include <string>
#include <vector>

#include "cli/terminal_text.hpp"

namespace pelmora::cli {

enum class Align { Left, Right };

struct Table {
    std::vector<std::string> headers;
    std::vector<Align> align;  // one per column; missing ones are Left
    std::vector<std::vector<std::string>> rows;
};

std::string render_table(const Table& table, Output output = output_of(stdout));

// Characters a terminal gives the UTF-8 text (one per code point; a wide
// character counts as one).
size_t display_width(const std::string& text);

}  // namespace pelmora::cli
