#pragma once
// Decoding of command arguments from the JSON object, with the bridge's
// error text: "invalid args `key` for command `name`: <reason>".
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/reply.hpp"

namespace pelmora::args {

// Required arguments: absent fails with "missing required key".
Result<uint64_t> req_u64(const Json& args, const char* key, const char* command);
Result<bool> req_bool(const Json& args, const char* key, const char* command);
Result<std::string> req_string(const Json& args, const char* key, const char* command);
Result<uint32_t> req_u32(const Json& args, const char* key, const char* command);
Result<std::vector<std::string>> req_strings(const Json& args, const char* key, const char* command);

// Optional arguments: absent or null is "not given".
Result<std::optional<uint64_t>> opt_u64(const Json& args, const char* key, const char* command);
Result<std::optional<uint32_t>> opt_u32(const Json& args, const char* key, const char* command);
Result<std::optional<double>> opt_f64(const Json& args, const char* key, const char* command);
Result<std::optional<bool>> opt_bool(const Json& args, const char* key, const char* command);
Result<std::optional<std::string>> opt_string(const Json& args, const char* key, const char* command);
Result<std::optional<std::vector<std::string>>> opt_strings(const Json& args, const char* key,
                                                            const char* command);

}  // namespace pelmora::args
