#pragma once
// Reading the fields of a command's answer without trusting its shape: a
// missing or mistyped field reads as empty or 0, never as an exception.
#include <cstdint>
#include <string>
#include <vector>

#include "base/reply.hpp"

namespace pelmora::cli {

std::string text_at(const Json& record, const char* key);
uint64_t count_at(const Json& record, const char* key);
bool flag_at(const Json& record, const char* key);
// The array under `key`, or an empty one.
const Json& list_at(const Json& record, const char* key);
// The strings of the array under `key` (other elements passed over).
std::vector<std::string> strings_at(const Json& record, const char* key);

// A byte count as the program prints sizes ("1.50 KB").
std::string size_text(uint64_t bytes);

}  // namespace pelmora::cli
