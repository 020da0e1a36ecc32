#include "shell/downloads.hpp"

#include <gtk/gtk.h>

#include <string>
#include <string_view>

#include "logging/log.hpp"
#include "shell/log_target.hpp"

namespace pelmora::shell {
namespace {

constexpr const char* kFailedKey = "pelmora-download-failed";

// The page makes blob: addresses only for files it hands to the user; going
// there would replace the interface with the file's text.
gboolean on_download_decision(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (!uri || !std::string_view(uri).starts_with("blob:")) return FALSE;
    webkit_policy_decision_download(decision);
    return TRUE;
}

GtkWindow* window_of(WebKitDownload* download) {
    WebKitWebView* view = webkit_download_get_web_view(download);
    if (!view) return nullptr;
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
    return gtk_widget_is_toplevel(top) ? GTK_WINDOW(top) : nullptr;
}

// The user's Downloads folder as the desktop names it, else the home folder.
const char* starting_folder() {
    const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    if (downloads && g_file_test(downloads, G_FILE_TEST_IS_DIR)) return downloads;
    return g_get_home_dir();
}

void on_save_response(GtkNativeDialog* dialog, gint response, gpointer data) {
    auto* download = static_cast<WebKitDownload*>(data);
    if (response == GTK_RESPONSE_ACCEPT) {
        char* uri = gtk_file_chooser_get_uri(GTK_FILE_CHOOSER(dialog));
        // The dialog has already asked before replacing a file.
        webkit_download_set_allow_overwrite(download, TRUE);
        webkit_download_set_destination(download, uri);
        g_free(uri);
    } else {
        LOG_INFO(kTarget, "Export not saved: the save dialog was cancelled");
        webkit_download_cancel(download);
    }
    g_object_unref(download);
    g_object_unref(dialog);
}

// Answered later, when the dialog closes: the download waits until then.
gboolean on_decide_destination(WebKitDownload* download, const char* suggested, gpointer) {
    LOG_INFO(kTarget, "Asking where to save an export", {"file", std::string(suggested ? suggested : "")});
    GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
        "Export", window_of(download), GTK_FILE_CHOOSER_ACTION_SAVE, "_Save", "_Cancel");
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    GtkFileChooser* files = GTK_FILE_CHOOSER(chooser);
    gtk_file_chooser_set_do_overwrite_confirmation(files, TRUE);
    gtk_file_chooser_set_current_folder(files, starting_folder());
    gtk_file_chooser_set_current_name(files, suggested && *suggested ? suggested : "export");
    g_signal_connect(chooser, "response", G_CALLBACK(on_save_response), g_object_ref(download));
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
    return TRUE;
}

void on_failed(WebKitDownload* download, GError* error, gpointer) {
    g_object_set_data(G_OBJECT(download), kFailedKey, GINT_TO_POINTER(1));
    if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) return;
    LOG_WARN(kTarget, "Export could not be saved", {"reason", std::string(error ? error->message : "")});
}

void on_finished(WebKitDownload* download, gpointer) {
    if (g_object_get_data(G_OBJECT(download), kFailedKey)) return;
    // The destination is a file: address; the log reads better with the path.
    const char* destination = webkit_download_get_destination(download);
    char* path = destination ? g_filename_from_uri(destination, nullptr, nullptr) : nullptr;
    LOG_INFO(kTarget, "Export saved", {"path", std::string(path ? path : destination ? destination : "")});
    g_free(path);
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
    const char* uri = webkit_uri_request_get_uri(webkit_download_get_request(download));
    LOG_INFO(kTarget, "Download started", {"uri", std::string(uri ? uri : "")});
    g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
    g_signal_connect(download, "failed", G_CALLBACK(on_failed), nullptr);
    g_signal_connect(download, "finished", G_CALLBACK(on_finished), nullptr);
}

}  // namespace

void attach_downloads(WebKitWebView* view) {
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_download_decision), nullptr);
    g_signal_connect(webkit_web_view_get_context(view), "download-started", G_CALLBACK(on_download_started),
                     nullptr);
}

}  // namespace pelmora::shell
