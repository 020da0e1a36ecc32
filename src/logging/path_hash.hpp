#pragma once
// Short, stable hashes that stand for user paths in records written at info
// level and above, so the normal log never reveals them.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pelmora::logging {

// "path:" + first four bytes of SHA-256 of the UTF-8 text, lower-case hex.
std::string hash_path(std::string_view path);
inline std::string hash_path(const std::filesystem::path& p) { return hash_path(std::string_view(p.native())); }
inline std::string hash_path(const std::string& p) { return hash_path(std::string_view(p)); }
inline std::string hash_path(const char* p) { return hash_path(std::string_view(p)); }

// "[]", "[h1, h2]", or the first five followed by ", ... and N more".
std::string hash_paths(const std::vector<std::string>& paths);

}  // namespace pelmora::logging
