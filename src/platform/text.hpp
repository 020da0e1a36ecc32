#pragma once
// Text from the file system is turned into valid UTF-8, every invalid byte
// sequence replaced by U+FFFD, so records always serialise.
#include <filesystem>
#include <string>
#include <string_view>

namespace pelmora::platform {

std::string lossy_utf8(std::string_view bytes);
inline std::string lossy_utf8(const std::filesystem::path& p) { return lossy_utf8(std::string_view(p.native())); }
inline std::string lossy_utf8(const std::string& s) { return lossy_utf8(std::string_view(s)); }
inline std::string lossy_utf8(const char* s) { return lossy_utf8(std::string_view(s)); }

// Full Unicode lower-casing of UTF-8 text (input made valid first).
std::string to_lower_unicode(std::string_view text);

// Full Unicode upper-casing of UTF-8 text (input made valid first).
std::string to_upper_unicode(std::string_view text);

}  // namespace pelmora::platform
