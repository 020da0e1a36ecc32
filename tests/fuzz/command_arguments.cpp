// Command arguments as the command handler takes them: outside JSON text,
// copied for the queued work, then every decoder on every key it holds and
// on a key it lacks. A decoder
// answers with a value or with the bridge's argument error, never otherwise.
#include <string>
#include <vector>

#include "app/args.hpp"
#include "base/json_text.hpp"
#include "fuzz_check.hpp"

namespace {

using pelmora::Json;
using pelmora::Result;

constexpr const char* kCommand = "delete_files";

template <class T>
void check(const Result<T>& r, const std::string& key) {
    if (r) return;
    std::string prefix = "invalid args `" + key + "` for command `" + kCommand + "`: ";
    pelmora::fuzz::require(r.error().starts_with(prefix), "an argument error names the key and the command");
}

void decode_all(const Json& args, const std::string& key) {
    namespace a = pelmora::args;
    const char* k = key.c_str();
    check(a::req_u64(args, k, kCommand), key);
    check(a::req_u32(args, k, kCommand), key);
    check(a::req_bool(args, k, kCommand), key);
    check(a::req_string(args, k, kCommand), key);
    check(a::req_strings(args, k, kCommand), key);
    check(a::opt_u64(args, k, kCommand), key);
    check(a::opt_u32(args, k, kCommand), key);
    check(a::opt_f64(args, k, kCommand), key);
    check(a::opt_bool(args, k, kCommand), key);
    check(a::opt_string(args, k, kCommand), key);
    // A 32-bit value is a 64-bit one that fits.
    auto wide = a::opt_u64(args, k, kCommand);
    auto narrow = a::opt_u32(args, k, kCommand);
    if (narrow && *narrow) pelmora::fuzz::require(wide && *wide == **narrow, "u32 agrees with u64");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto parsed = pelmora::parse_outside_json(pelmora::fuzz::as_text(data, size));
    if (!parsed) return 0;
    // The command handler queues its work with a copy of the arguments.
    const Json args = *parsed;
    std::vector<std::string> keys = {"paths"};
    if (args.is_object()) {
        for (const auto& [key, value] : args.items()) {
            // A key with a NUL byte cannot be asked for through a C string.
            if (key.find('\0') == std::string::npos) keys.push_back(key);
        }
    }
    for (const auto& key : keys) decode_all(args, key);
    return 0;
}
