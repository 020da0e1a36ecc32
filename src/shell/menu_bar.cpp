#include "shell/menu_bar.hpp"

#include <string>

#include "shell/menu_layout.hpp"

namespace pelmora::shell {
namespace {

constexpr const char* kEntryKey = "pelmora-menu-entry";

void on_activate(GtkMenuItem* item, gpointer data) {
    const auto* entry = static_cast<const MenuEntry*>(g_object_get_data(G_OBJECT(item), kEntryKey));
    const auto* handler = static_cast<const MenuHandler*>(data);
    if (entry && handler && *handler) (*handler)(entry->id);
}

GtkWidget* build_item(const MenuEntry& entry, GtkAccelGroup* accelerators, const MenuHandler* handler) {
    if (entry.label.empty()) return gtk_separator_menu_item_new();
    GtkWidget* item = gtk_menu_item_new_with_label(std::string(entry.label).c_str());
    // The entries are static data, so the pointer stays valid.
    g_object_set_data(G_OBJECT(item), kEntryKey, const_cast<MenuEntry*>(&entry));
    g_signal_connect(item, "activate", G_CALLBACK(on_activate), const_cast<MenuHandler*>(handler));
    if (!entry.accelerator.empty()) {
        guint key = 0;
        GdkModifierType mods{};
        gtk_accelerator_parse(std::string(entry.accelerator).c_str(), &key, &mods);
        if (entry.owns_accelerator) {
            gtk_widget_add_accelerator(item, "activate", accelerators, key, mods, GTK_ACCEL_VISIBLE);
        } else if (GtkWidget* label = gtk_bin_get_child(GTK_BIN(item)); GTK_IS_ACCEL_LABEL(label)) {
            gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), key, mods);
        }
    }
    return item;
}

}  // namespace

GtkWidget* build_menu_bar(GtkAccelGroup* accelerators, const MenuHandler* handler) {
    GtkWidget* bar = gtk_menu_bar_new();
    for (const MenuDef& spec : menu_bar_layout()) {
        GtkWidget* menu = gtk_menu_new();
        gtk_menu_set_accel_group(GTK_MENU(menu), accelerators);
        for (const MenuEntry& entry : spec.entries)
            gtk_menu_shell_append(GTK_MENU_SHELL(menu), build_item(entry, accelerators, handler));
        GtkWidget* top = gtk_menu_item_new_with_label(std::string(spec.title).c_str());
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), menu);
        gtk_menu_shell_append(GTK_MENU_SHELL(bar), top);
    }
    return bar;
}

}  // namespace pelmora::shell
