/*
 * Lays out a Table as text columns. The cells are escaped first. Each column is as wide as its
 * widest cell, counted in code points. Then each row is built with padding on the left or the
 * right, following its alignment.
 */
#include "cli/table.hpp"

#include <algorithm>

namespace pelmora::cli {

// Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so "é" (two bytes) counts as
// 1.
size_t display_width(const std::string& text) {
    return static_cast<size_t>(
        std::ranges::count_if(text, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string render_table(const Table& given, Output output) {
    // Escapes widen a cell, so they are made before anything is measured.
    Table table = given;
    // Only body cells are escaped; headers are measured and printed as given.
    for (auto& row : table.rows)
        for (std::string& cell : row) cell = shown(cell, output);
    const size_t columns = table.headers.size();
    std::vector<size_t> width(columns, 0);
    auto measure = [&](const std::vector<std::string>& row) {
        // Cells beyond the header count are neither measured nor printed.
        for (size_t c = 0; c < columns && c < row.size(); ++c)
            width[c] = std::max(width[c], display_width(row[c]));
    };
    measure(table.headers);
    for (const auto& row : table.rows) measure(row);

    auto render_row = [&](const std::vector<std::string>& row) {
        std::string line;
        for (size_t c = 0; c < columns; ++c) {
            const std::string cell = c < row.size() ? row[c] : std::string();
            // This never underflows, because `width[c]` is the maximum over all cells of the
            // column, this one included.
            const size_t pad = width[c] - display_width(cell);
            const bool right = c < table.align.size() && table.align[c] == Align::Right;
            if (c > 0) line += "  ";
            if (right) line.append(pad, ' ');
            line += cell;
            if (!right && c + 1 < columns) line.append(pad, ' ');
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        return line + "\n";
    };
    std::string out = render_row(table.headers);
    for (const auto& row : table.rows) out += render_row(row);
    return out;
}

}  // namespace pelmora::cli
