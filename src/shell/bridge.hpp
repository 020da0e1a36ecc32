#pragma once
// The transport-independent side of a call from the interface: the shell's
// own calls ("plugin:..."), then the command registry, then the shell's
// error for an unknown name. Both transports (the window and the browser-mode
// server) send every call through here.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/registry.hpp"

namespace pelmora::shell {

inline constexpr std::string_view kVersionCall = "plugin:app|version";
inline constexpr std::string_view kOpenUrlCall = "plugin:opener|open_url";
inline constexpr std::string_view kStartDraggingCall = "plugin:window|start_dragging";
inline constexpr std::string_view kSetThemeCall = "plugin:window|set_theme";
inline constexpr std::string_view kChooseFolderCall = "plugin:window|choose_folder";

struct ShellHooks {
    // Starts a window move; empty where there is no window (browser mode).
    std::function<void()> start_dragging;
    // Makes the window's own parts (menu bar, dialogs) dark or light like the
    // page; empty where there is no window (browser mode).
    std::function<void(bool dark)> set_dark_theme;
    // Asks the user for a folder in a dialog titled `title`, modal on the
    // window; answers its absolute path, or null when the dialog is
    // cancelled. Empty where there is no window (browser mode).
    std::function<void(const std::string& title, Responder respond)> choose_folder;
    // Opens an address with the desktop's default application.
    std::function<Result<void>(const std::string& url)> open_url;
};

// Handles one call; `respond` is called exactly once, possibly later and from
// another thread (synchronous commands run through `run_sync`).
void dispatch_call(std::string_view cmd, const Json& args, const CallContext& ctx,
                   const ShellHooks& hooks, Responder respond, const SyncExecutor& run_sync);

}  // namespace pelmora::shell
