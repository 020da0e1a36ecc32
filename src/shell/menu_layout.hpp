#pragma once
// The window's menu bar as data: menus, items, identifiers and shortcuts.
// The menu-event handler acts on the identifiers.
#include <span>
#include <string_view>

namespace pelmora::shell {

inline constexpr std::string_view kCheckForUpdatesId = "check_for_updates";
inline constexpr std::string_view kSettingsId = "settings";

struct MenuEntry {
    std::string_view label;  // empty: a separator
    std::string_view id;
    // GTK accelerator text ("<Control>comma"); empty: none.
    std::string_view accelerator = {};
    // false: the shortcut is only shown, because another item already owns it.
    bool owns_accelerator = true;
};

struct MenuDef {
    std::string_view title;
    std::span<const MenuEntry> entries;
};

std::span<const MenuDef> menu_bar_layout();

}  // namespace pelmora::shell
