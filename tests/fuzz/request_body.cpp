// JSON text from outside (a browser-mode request body, the command line's
// arguments): what is accepted is no deeper than the bound and survives the
// copies and the writing an answer puts it through; what is refused as too
// deep really is too deep.
#include "base/json_text.hpp"
#include "fuzz_check.hpp"
#include "json_depth.hpp"

using pelmora::Json;
using pelmora::kMaxJsonDepth;
using pelmora::fuzz::json_depth;
using pelmora::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto text = pelmora::fuzz::as_text(data, size);
    auto parsed = pelmora::parse_outside_json(text);
    if (parsed) {
        require(json_depth(*parsed, kMaxJsonDepth) <= kMaxJsonDepth, "accepted JSON is within the bound");
        Json copy = *parsed;
        std::string written = copy.dump(-1, ' ', true, Json::error_handler_t::replace);
        require(Json::parse(written, nullptr, false) == *parsed, "accepted JSON reads back as written");
        return 0;
    }
    if (parsed.error() == "malformed JSON") return 0;
    // The parser itself does not recurse, so it can tell whether the refusal was right.
    Json plain = Json::parse(text, nullptr, false);
    require(plain.is_discarded() || json_depth(plain, kMaxJsonDepth) > kMaxJsonDepth,
            "only JSON deeper than the bound is refused as too deep");
    return 0;
}
