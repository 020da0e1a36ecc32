/*
 * Finds an embedded interface file by request path, scanning embedded_assets in order.
 */
#include "shell/assets.hpp"

namespace pelmora::shell {

const Asset* find_asset(std::string_view request_path) {
    // "/app.js?v=2#top" is cut to "/app.js". Matching is exact, so "/index.html/" finds nothing.
    auto cut = request_path.find_first_of("?#");
    if (cut != std::string_view::npos) request_path = request_path.substr(0, cut);
    if (request_path.empty() || request_path == "/") request_path = "/index.html";
    for (const Asset& asset : embedded_assets())
        if (asset.path == request_path) return &asset;
    return nullptr;
}

}  // namespace pelmora::shell
