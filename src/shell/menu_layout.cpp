#include "shell/menu_layout.hpp"

#include <array>

namespace pelmora::shell {
namespace {

constexpr MenuEntry kSeparator{"", ""};

// Hide, Hide Others, Show All and the Services submenu have no counterpart
// on a Linux desktop, so the application menu has only what acts here.
constexpr std::array kAppMenu{
    MenuEntry{"About Pelmora", "about"},
    kSeparator,
    MenuEntry{"Check for Updates...", kCheckForUpdatesId},
    kSeparator,
    MenuEntry{"Settings...", kSettingsId, "<Control>comma"},
    kSeparator,
    MenuEntry{"Quit", "quit", "<Control>q"},
};

constexpr std::array kEditMenu{
    MenuEntry{"Undo", "undo", "<Control>z"},
    MenuEntry{"Redo", "redo", "<Shift><Control>z"},
    kSeparator,
    MenuEntry{"Cut", "cut", "<Control>x"},
    MenuEntry{"Copy", "copy", "<Control>c"},
    MenuEntry{"Paste", "paste", "<Control>v"},
    MenuEntry{"Select All", "select_all", "<Control>a"},
};

constexpr std::array kViewMenu{
    MenuEntry{"Toggle Full Screen", "fullscreen", "F11"},
};

constexpr std::array kWindowMenu{
    MenuEntry{"Minimize", "minimize", "<Control>m"},
    MenuEntry{"Zoom", "zoom"},
    kSeparator,
    MenuEntry{"Toggle Full Screen", "fullscreen", "F11", false},
    kSeparator,
    MenuEntry{"Close Window", "close_window", "<Control>w"},
};

constexpr std::array kMenuBar{
    MenuDef{"Pelmora", kAppMenu},
    MenuDef{"Edit", kEditMenu},
    MenuDef{"View", kViewMenu},
    MenuDef{"Window", kWindowMenu},
};

}  // namespace

std::span<const MenuDef> menu_bar_layout() { return kMenuBar; }

}  // namespace pelmora::shell
