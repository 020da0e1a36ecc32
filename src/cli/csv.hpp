#pragma once
// Comma-separated values as RFC 4180 has them: a field holding a comma, a
// double quote, a line break or surrounding blanks is quoted, its quotes
// doubled; lines end with CRLF.
#include <string>
#include <string_view>
#include <vector>

namespace pelmora::cli {

std::string csv_field(std::string_view text);

// One record, its line ending included.
std::string csv_line(const std::vector<std::string>& fields);

}  // namespace pelmora::cli
