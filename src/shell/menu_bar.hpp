#pragma once
// Builds the GTK menu bar from the menu data; every chosen item reaches one
// handler with the item's identifier.
#include <functional>
#include <string_view>

#include <gtk/gtk.h>

namespace pelmora::shell {

using MenuHandler = std::function<void(std::string_view id)>;

// `handler` must outlive the menu bar. Shortcuts go into `accelerators`.
GtkWidget* build_menu_bar(GtkAccelGroup* accelerators, const MenuHandler* handler);

}  // namespace pelmora::shell
