// Messages the window's page posts: parsed into a call or refused with a
// reason, and the scripts that answer a call stay plain ASCII whatever the
// call held, so nothing from it can break out of them.
#include "fuzz_check.hpp"
#include "shell/page_messages.hpp"

using pelmora::fuzz::require;

namespace {

bool ascii(const std::string& script) {
    for (unsigned char c : script) {
        if (c >= 0x80 || c < 0x20) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto parsed = pelmora::shell::parse_page_message(pelmora::fuzz::as_text(data, size));
    if (!parsed) return 0;
    const auto& call = parsed->call;
    require(call.id.is_number(), "an answerable call has a numeric id");
    require(call.args.is_object(), "a call's arguments are an object");
    // The call's own text comes back in answers and events (an error naming the command, an echo).
    pelmora::Reply failure = pelmora::fail(call.cmd);
    require(ascii(pelmora::shell::resolve_script(call.id, call.args)), "an answer script is ASCII");
    require(ascii(pelmora::shell::resolve_script(call.id, failure)), "an error script is ASCII");
    require(ascii(pelmora::shell::emit_script(call.cmd, call.args)), "an event script is ASCII");
    return 0;
}
