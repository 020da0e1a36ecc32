// The desktop window: one GTK window "Pelmora" with the menu bar and a
// WebKitGTK view showing the embedded interface. The GTK main thread owns
// every widget; command work runs elsewhere (synchronous commands on one
// command thread, async ones on the runtime) and every answer and event comes
// back through the main loop.
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "app/command_thread.hpp"
#include "app/identity.hpp"
#include "logging/log.hpp"
#include "platform/opener.hpp"
#include "shell/app_scheme.hpp"
#include "shell/assets.hpp"
#include "shell/bridge.hpp"
#include "shell/desktop_paths.hpp"
#include "shell/downloads.hpp"
#include "shell/log_target.hpp"
#include "shell/main_loop.hpp"
#include "shell/menu_bar.hpp"
#include "shell/menu_layout.hpp"
#include "shell/page_messages.hpp"
#include "shell/shell.hpp"
#include "shell/url_policy.hpp"

namespace pelmora::shell {
namespace {

constexpr const char* kMessageHandler = "pelmora";
constexpr int kWidth = 1100, kHeight = 750;
constexpr int kMinWidth = 900, kMinHeight = 600;

// Touched only on the main thread. Work finishing after the window closed
// finds `view` empty and is dropped.
struct WindowState {
    GtkWindow* window = nullptr;
    WebKitWebView* view = nullptr;
    CommandThread* commands = nullptr;
    // Counts page loads, so an answer meant for a page that was reloaded in
    // the meantime never resolves a new page's call with the same id.
    uint64_t page_generation = 0;
    bool fullscreen = false;
    bool maximized = false;
    MenuHandler menu_handler;
};

void evaluate(WindowState& state, const std::string& script) {
    if (!state.view) return;
    webkit_web_view_evaluate_javascript(state.view, script.c_str(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
}

EventSink event_sink(const std::shared_ptr<WindowState>& state) {
    return [state](const std::string& name, const Json& payload) {
        post_to_main([state, script = emit_script(name, payload)] { evaluate(*state, script); });
    };
}

void start_dragging(WindowState& state) {
    if (!state.window) return;
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(state.window));
    if (!gdk_window) return;
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(gdk_window));
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer) return;
    GdkModifierType buttons{};
    gdk_device_get_state(pointer, gdk_window, nullptr, &buttons);
    // The page asks on mouse-down; once the button is up a move would stick
    // to the pointer.
    if (!(buttons & GDK_BUTTON1_MASK)) return;
    gint x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    gtk_window_begin_move_drag(state.window, 1, x, y, GDK_CURRENT_TIME);
}

// The folder chooser's answer: the chosen folder's path as text, or null
// when the dialog was cancelled or closed.
void on_folder_chosen(GtkNativeDialog* dialog, gint response, gpointer data) {
    std::unique_ptr<Responder> respond(static_cast<Responder*>(data));
    Reply answer = Json(nullptr);
    if (response == GTK_RESPONSE_ACCEPT) {
        char* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
        if (!path)
            answer = fail("The chosen folder is not on this computer's file system");
        else if (!g_utf8_validate(path, -1, nullptr))
            answer = fail("The chosen folder's path is not valid text; type it instead");
        else
            answer = Json(std::string(path));
        g_free(path);
    }
    g_object_unref(dialog);
    (*respond)(std::move(answer));
}

// Only one dialog at a time is modal on the window; GTK's own dialog is used
// where no desktop portal offers one.
void choose_folder(WindowState& state, const std::string& title, Responder respond) {
    if (!state.window) {
        respond(Json(nullptr));
        return;
    }
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        title.c_str(), state.window, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Choose", "_Cancel");
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(dialog), TRUE);
    g_signal_connect(dialog, "response", G_CALLBACK(on_folder_chosen), new Responder(std::move(respond)));
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
    LOG_INFO(kTarget, "Folder chooser opened");
}

void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
    auto state = *static_cast<std::shared_ptr<WindowState>*>(data);
    char* raw = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
    std::string text = raw ? raw : "";
    g_free(raw);
    auto parsed = parse_page_message(text);
    if (!parsed) {
        LOG_WARN(kTarget, "Ignored a message from the interface that cannot be answered",
                 {"reason", parsed.error()});
        return;
    }
    Json id = parsed->call.id;
    uint64_t generation = state->page_generation;
    Responder respond = [state, id, generation](Reply reply) {
        post_to_main([state, generation, script = resolve_script(id, reply)] {
            if (state->page_generation == generation) evaluate(*state, script);
        });
    };
    if (!parsed->problem.empty()) {
        respond(fail(parsed->problem));
        return;
    }
    ShellHooks hooks;
    hooks.start_dragging = [state] { start_dragging(*state); };
    hooks.set_dark_theme = [](bool dark) {
        // GTK's own preference: the menu bar and the dialogs follow the page.
        post_to_main([dark] {
            if (GtkSettings* settings = gtk_settings_get_default())
                g_object_set(settings, "gtk-application-prefer-dark-theme", dark ? TRUE : FALSE, nullptr);
        });
    };
    hooks.choose_folder = [state](const std::string& title, Responder reply) {
        post_to_main([state, title, reply = std::move(reply)]() mutable {
            choose_folder(*state, title, std::move(reply));
        });
    };
    CommandThread* commands = state->commands;
    dispatch_call(parsed->call.cmd, parsed->call.args, CallContext{event_sink(state)}, hooks,
                  std::move(respond), [commands](std::function<void()> job) { commands->post(std::move(job)); });
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* state = static_cast<std::shared_ptr<WindowState>*>(data);
    if (event == WEBKIT_LOAD_COMMITTED) ++(*state)->page_generation;
}

// The interface stays on its own pages; a link to the web goes to the
// desktop's browser instead (http, https and mailto only).
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
        return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    std::string_view target = uri ? uri : "";
    bool inside = is_app_url(target) || target.starts_with("about:");
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && inside) return FALSE;
    webkit_policy_decision_ignore(decision);
    if (webkit_navigation_action_is_user_gesture(action) && is_openable_url(target)) {
        if (auto opened = platform::open_with_default_app(std::string(target)); !opened)
            LOG_WARN(kTarget, "Could not open a link", {"reason", opened.error()});
    }
    return TRUE;
}

// Only editing and spelling items stay in the page's context menu: Back,
// Reload and the like would take the interface away from its own state.
gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer) {
    GList* items = g_list_copy(webkit_context_menu_get_items(menu));
    for (GList* l = items; l; l = l->next) {
        auto* item = static_cast<WebKitContextMenuItem*>(l->data);
        switch (webkit_context_menu_item_get_stock_action(item)) {
        case WEBKIT_CONTEXT_MENU_ACTION_COPY:
        case WEBKIT_CONTEXT_MENU_ACTION_CUT:
        case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
        case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
        case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
        case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
        case WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS:
        case WEBKIT_CONTEXT_MENU_ACTION_UNICODE:
        case WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI:
        case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS:
        case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND:
        case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING:
        case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING:
        case WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD:
        case WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD:
            break;
        case WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT:
            if (kDevBuild) break;
            [[fallthrough]];
        default:
            webkit_context_menu_remove(menu, item);
        }
    }
    g_list_free(items);
    // Nothing left: show no menu at all rather than an empty one.
    return webkit_context_menu_get_n_items(menu) == 0;
}

gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
    auto* state = static_cast<std::shared_ptr<WindowState>*>(data);
    (*state)->fullscreen = event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN;
    (*state)->maximized = event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED;
    return FALSE;
}

void show_about(WindowState& state) {
    gtk_show_about_dialog(state.window, "program-name", kProductName, "version", kVersion, "comments",
                          "Find what takes space on your disks and clean it up.", nullptr);
}

// Linux builds are updated by the system's package manager; the check only
// says so. Like the menu handler, it hands the dialog to the main thread from
// a short-lived thread of its own and waits until it is shown.
void show_update_dialog(WindowState& state) {
    if (!state.window) return;
    GtkWidget* dialog = gtk_message_dialog_new(state.window, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_INFO,
                                               GTK_BUTTONS_OK, "%s %s", kProductName, kVersion);
    gtk_message_dialog_format_secondary_text(
        GTK_MESSAGE_DIALOG(dialog), "%s",
        "This build of Pelmora is updated by your system's package manager. "
        "Use it to check for a newer version.");
    gtk_window_set_title(GTK_WINDOW(dialog), "Check for Updates");
    g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
    gtk_widget_show(dialog);
}

void start_update_check(const std::shared_ptr<WindowState>& state) {
    std::thread([state] {
        auto shown = std::make_shared<std::promise<void>>();
        auto done = shown->get_future();
        post_to_main([state, shown] {
            show_update_dialog(*state);
            shown->set_value();
        });
        done.wait();
    }).detach();
}

void run_editing_command(WindowState& state, const char* command) {
    if (state.view) webkit_web_view_execute_editing_command(state.view, command);
}

void on_menu_event(const std::shared_ptr<WindowState>& state, std::string_view id) {
    WindowState& s = *state;
    if (id == kCheckForUpdatesId) return start_update_check(state);
    if (id == kSettingsId) {
        if (s.view) event_sink(state)("show-settings", nullptr);
        return;
    }
    if (id == "about") return show_about(s);
    if (id == "quit" || id == "close_window") {
        if (s.window) gtk_window_close(s.window);
        return;
    }
    if (id == "undo") return run_editing_command(s, WEBKIT_EDITING_COMMAND_UNDO);
    if (id == "redo") return run_editing_command(s, WEBKIT_EDITING_COMMAND_REDO);
    if (id == "cut") return run_editing_command(s, WEBKIT_EDITING_COMMAND_CUT);
    if (id == "copy") return run_editing_command(s, WEBKIT_EDITING_COMMAND_COPY);
    if (id == "paste") return run_editing_command(s, WEBKIT_EDITING_COMMAND_PASTE);
    if (id == "select_all") return run_editing_command(s, WEBKIT_EDITING_COMMAND_SELECT_ALL);
    if (!s.window) return;
    if (id == "fullscreen") {
        s.fullscreen ? gtk_window_unfullscreen(s.window) : gtk_window_fullscreen(s.window);
    } else if (id == "minimize") {
        gtk_window_iconify(s.window);
    } else if (id == "zoom") {
        s.maximized ? gtk_window_unmaximize(s.window) : gtk_window_maximize(s.window);
    }
}

WebKitWebContext* create_web_context() {
    auto data_dir = web_data_dir();
    auto cache_dir = web_cache_dir();
    WebKitWebsiteDataManager* data_manager = nullptr;
    if (data_dir && cache_dir) {
        data_manager = webkit_website_data_manager_new("base-data-directory", data_dir->c_str(),
                                                       "base-cache-directory", cache_dir->c_str(), nullptr);
    } else {
        LOG_WARN(kTarget, "No home folder: the interface's settings will not be kept after this run");
        data_manager = webkit_website_data_manager_new_ephemeral();
    }
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data_manager);
    g_object_unref(data_manager);
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    register_app_scheme(context);
    return context;
}

WebKitWebView* create_web_view(std::shared_ptr<WindowState>* state) {
    WebKitWebContext* context = create_web_context();
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    std::string detailed = std::string("script-message-received::") + kMessageHandler;
    g_signal_connect(content, detailed.c_str(), G_CALLBACK(on_script_message), state);
    webkit_user_content_manager_register_script_message_handler(content, kMessageHandler);

    auto* view = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));
    g_object_unref(content);
    g_object_unref(context);

    WebKitSettings* settings = webkit_web_view_get_settings(view);
    webkit_settings_set_enable_developer_extras(settings, kDevBuild);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);

    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), state);
    attach_downloads(view);  // before the navigation policy, which would refuse blob: addresses
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
    g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
    return view;
}

// The icon for the window list and the About dialog: the installed
// application icon, or, when Pelmora runs from its build folder, the
// interface's own; without either (no built interface, no SVG loader) GTK's
// default stays.
void set_default_icon() {
    if (gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), kBundleIdentifier)) {
        gtk_window_set_default_icon_name(kBundleIdentifier);
        return;
    }
    const Asset* icon = find_asset("/favicon.svg");
    if (!icon) return;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_mime_type("image/svg+xml", nullptr);
    if (!loader) return;
    gdk_pixbuf_loader_set_size(loader, 128, 128);
    gboolean wrote = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(icon->bytes.data()),
                                             icon->bytes.size(), nullptr);
    // A loader is closed exactly once, also after a failed write.
    gboolean closed = gdk_pixbuf_loader_close(loader, nullptr);
    if (GdkPixbuf* pixbuf = wrote && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr)
        gtk_window_set_default_icon(pixbuf);
    g_object_unref(loader);
}

// WebKit's DMA-BUF renderer needs a GPU render node; without one (virtual
// machines, remote X displays, Xvfb) the page stays blank. Shared-memory
// rendering works everywhere, so it is chosen then, unless the user decided.
void avoid_blank_page_without_gpu() {
    if (std::getenv("WEBKIT_DISABLE_DMABUF_RENDERER")) return;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
        if (entry.path().filename().string().starts_with("renderD")) return;
    setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
}

}  // namespace

std::optional<int> run_window() {
    avoid_blank_page_without_gpu();
    // The desktop ties the window to the menu entry and its icon by this
    // name: the Wayland app id and both halves of the X11 WM_CLASS, which
    // the entry names in StartupWMClass. GTK's start-up derives the class
    // from the program name with a capital first letter, so the class is set
    // after it.
    g_set_prgname(kBundleIdentifier);
    if (!gtk_init_check(nullptr, nullptr)) return std::nullopt;
    gdk_set_program_class(kBundleIdentifier);
    g_set_application_name(kProductName);
    set_default_icon();

    // Heap-held so the signal handlers' pointer to it stays valid for the run.
    auto* state = new std::shared_ptr<WindowState>(std::make_shared<WindowState>());
    CommandThread commands;
    (*state)->commands = &commands;
    (*state)->menu_handler = [weak = std::weak_ptr<WindowState>(*state)](std::string_view id) {
        if (auto s = weak.lock()) on_menu_event(s, id);
    };

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), kProductName);
    GtkAccelGroup* accelerators = gtk_accel_group_new();
    gtk_window_add_accel_group(GTK_WINDOW(window), accelerators);
    g_object_unref(accelerators);

    GtkWidget* menu_bar = build_menu_bar(accelerators, &(*state)->menu_handler);
    WebKitWebView* view = create_web_view(state);
    // The minimum and initial sizes are the page's own, below the menu bar.
    gtk_widget_set_size_request(GTK_WIDGET(view), kMinWidth, kMinHeight);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_start(GTK_BOX(box), menu_bar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), GTK_WIDGET(view), TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(window), box);
    // A hidden menu bar measures nothing, so it is shown before it is measured.
    gtk_widget_show_all(box);
    gint menu_height = 0;
    gtk_widget_get_preferred_height(menu_bar, nullptr, &menu_height);
    gtk_window_set_default_size(GTK_WINDOW(window), kWidth, kHeight + menu_height);

    (*state)->window = GTK_WINDOW(window);
    (*state)->view = view;
    g_signal_connect(window, "window-state-event", G_CALLBACK(on_window_state), state);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    webkit_web_view_load_uri(view, std::string(kAppEntry).c_str());
    gtk_widget_show_all(window);
    gtk_widget_grab_focus(GTK_WIDGET(view));
    LOG_INFO(kTarget, "Window opened");

    gtk_main();

    (*state)->view = nullptr;
    (*state)->window = nullptr;
    LOG_INFO(kTarget, "Window closed");
    // `commands` finishes the synchronous command in progress (a deletion is
    // never cut off halfway) before the process ends.
    return 0;
}

}  // namespace pelmora::shell
