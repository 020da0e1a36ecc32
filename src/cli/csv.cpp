/*
 * Quotes a field only when RFC 4180 calls for it, doubling each quote, so a"b becomes "a""b".
 * Fields are joined by commas, and each record ends in CRLF.
 */
#include "cli/csv.hpp"

namespace pelmora::cli {

std::string csv_field(std::string_view text) {
    bool quote = text.find_first_of(",\"\r\n") != std::string_view::npos ||
                 (!text.empty() && (text.front() == ' ' || text.back() == ' '));
    if (!quote) return std::string(text);
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string csv_line(const std::vector<std::string>& fields) {
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) line += ',';
        line += csv_field(fields[i]);
    }
    line += "\r\n";
    return line;
}

}  // namespace pelmora::cli
