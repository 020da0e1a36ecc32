#include "shell/page_messages.hpp"

#include "base/json_text.hpp"
#include "base/json_write.hpp"

namespace pelmora::shell {
namespace {

std::string js(const Json& value) { return json_text(value, true); }

}  // namespace

Result<ParsedMessage> parse_page_message(std::string_view text) {
    auto text_value = parse_outside_json(text);
    if (!text_value) return fail("the message is not usable JSON: " + text_value.error());
    Json& message = *text_value;
    if (!message.is_object()) return fail("the message is not a JSON object");
    auto id = message.find("id");
    if (id == message.end() || !id->is_number()) return fail("the message has no numeric id");
    ParsedMessage parsed;
    parsed.call.id = *id;
    parsed.call.args = Json::object();
    auto cmd = message.find("cmd");
    if (cmd == message.end() || !cmd->is_string()) {
        parsed.problem = "invalid message: cmd must be a string";
        return parsed;
    }
    parsed.call.cmd = cmd->get<std::string>();
    auto args = message.find("args");
    if (args != message.end() && !args->is_null()) {
        if (!args->is_object()) {
            parsed.problem = "invalid message: args must be a JSON object";
            return parsed;
        }
        parsed.call.args = *args;
    }
    return parsed;
}

std::string resolve_script(const Json& id, const Reply& reply) {
    std::string ok = reply ? "true" : "false";
    std::string value = reply ? js(*reply) : js(Json(reply.error()));
    return "window.__pelmoraResolve&&window.__pelmoraResolve(" + js(id) + "," + ok + "," + value + ");";
}

std::string emit_script(const std::string& name, const Json& payload) {
    return "window.__pelmoraEmit&&window.__pelmoraEmit(" + js(Json(name)) + "," + js(payload) + ");";
}

}  // namespace pelmora::shell
