/*
 * Routes each call from the interface. A few shell calls are answered here through the ShellHooks
 * a transport supplies. Every other name goes to the command registry, with an unknown-command
 * error when the registry does not handle it. The respond callback is moved into whichever path
 * handles the call, and each path calls it once.
 */
#include "shell/bridge.hpp"

#include "app/args.hpp"
#include "app/identity.hpp"
#include "logging/log.hpp"
#include "platform/opener.hpp"
#include "shell/log_target.hpp"
#include "shell/url_policy.hpp"

namespace pelmora::shell {
namespace {


// "url" must be a string argument. Only addresses that is_openable_url accepts are opened: through
// the hook when the transport sets one, otherwise with the desktop's default application.
Reply open_url(const Json& args, const ShellHooks& hooks) {
    auto url = args::req_string(args, "url", std::string(kOpenUrlCall).c_str());
    if (!url) return fail(url.error());
    if (!is_openable_url(*url)) {
        LOG_WARN(kTarget, "Refused to open an address that is not http, https or mailto");
        return fail("Refused to open " + *url + ": only http, https and mailto addresses can be opened");
    }
    auto opened = hooks.open_url ? hooks.open_url(*url) : platform::open_with_default_app(*url);
    if (!opened) return fail("Failed to open " + *url + ": " + opened.error());
    // Success answers null.
    return Json(nullptr);
}

}  // namespace

void dispatch_call(std::string_view cmd, const Json& args, const CallContext& ctx,
                   const ShellHooks& hooks, Responder respond, const SyncExecutor& run_sync) {
    if (cmd == kVersionCall) {
        respond(Json(kVersion));
        return;
    }
    if (cmd == kOpenUrlCall) {
        respond(open_url(args, hooks));
        return;
    }
    if (cmd == kStartDraggingCall) {
        // Without a window the call still succeeds and does nothing; set_theme below works the
        // same way.
        if (hooks.start_dragging) hooks.start_dragging();
        respond(Json(nullptr));
        return;
    }
    if (cmd == kSetThemeCall) {
        // Non-object args, a missing "dark" and a non-boolean such as the string "true" all get
        // the same refusal.
        auto dark = args.is_object() ? args.find("dark") : args.end();
        if (dark == args.end() || !dark->is_boolean()) {
            respond(fail("invalid args `dark` for command " + std::string(kSetThemeCall) + ": expected a boolean"));
            return;
        }
        if (hooks.set_dark_theme) hooks.set_dark_theme(dark->get<bool>());
        respond(Json(nullptr));
        return;
    }
    if (cmd == kChooseFolderCall) {
        auto title = args::req_string(args, "title", std::string(kChooseFolderCall).c_str());
        if (!title) {
            respond(fail(title.error()));
        } else if (!hooks.choose_folder) {
            // Browser mode: a dialog would open on Pelmora's computer, which may not be the user's.
            respond(
                fail("Folders can be chosen in a dialog only in the desktop window; type the folder's path"));
        } else {
            // The responder moves into the hook, which answers once the dialog closes.
            hooks.choose_folder(*title, std::move(respond));
        }
        return;
    }
    // The registry takes the responder only when it handles the name.
    auto shared = std::make_shared<Responder>(std::move(respond));
    bool handled = handle_command(
        cmd, args, ctx, [shared](Reply r) { (*shared)(std::move(r)); }, run_sync);
    if (!handled) (*shared)(fail(unknown_command_error(cmd)));
}

}  // namespace pelmora::shell
