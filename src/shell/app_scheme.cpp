/*
 * Serves the embedded interface files to WebKit through the pelmora scheme. register_app_scheme
 * installs on_request as the scheme's handler and marks the scheme secure and CORS-enabled. Each
 * request must lie under the app origin. Its path is percent-decoded and looked up with
 * find_asset, and the bytes are answered as a stream with the asset's media type. Any other
 * request ends in a not-found error.
 */
#include "shell/app_scheme.hpp"

#include <string>

#include "logging/log.hpp"
#include "shell/assets.hpp"

namespace pelmora::shell {
namespace {

void finish_not_found(WebKitURISchemeRequest* request, const std::string& path) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "No file %s in the interface", path.c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
}

void on_request(WebKitURISchemeRequest* request, gpointer) {
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    const char* raw_path = webkit_uri_scheme_request_get_path(request);
    if (!uri || !is_app_url(uri) || !raw_path) {
        finish_not_found(request, uri ? uri : "");
        return;
    }
    // Percent-decoding lets "/a%20b.js" match an asset named "/a b.js". A failed decode becomes an
    // empty path, which find_asset maps to "/index.html".
    char* decoded = g_uri_unescape_string(raw_path, nullptr);
    std::string path = decoded ? decoded : "";
    g_free(decoded);
    const Asset* asset = find_asset(path);
    if (!asset) {
        LOG_WARN("pelmora_lib::shell", "The interface asked for a file it does not have", {"path", path});
        finish_not_found(request, path);
        return;
    }
    // The bytes live in the binary for the whole run: no copy, nothing to free.
    GInputStream* stream = g_memory_input_stream_new_from_data(
        asset->bytes.data(), static_cast<gssize>(asset->bytes.size()), nullptr);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(asset->bytes.size()));
    // WebKit wants the bare type; the charset of text files is UTF-8 either way.
    std::string mime(asset->mime.substr(0, asset->mime.find(';')));
    webkit_uri_scheme_response_set_content_type(response, mime.c_str());
    webkit_uri_scheme_response_set_status(response, 200, nullptr);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

}  // namespace

bool is_app_url(std::string_view uri) { return uri.starts_with(kAppOrigin); }

void register_app_scheme(WebKitWebContext* context) {
    std::string scheme(kAppScheme);
    // on_request keeps no state, so it needs no user data or destroy notify.
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_request, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace pelmora::shell
