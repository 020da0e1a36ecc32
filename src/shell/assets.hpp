#pragma once
// The interface's files, embedded in the binary at build time.
#include <span>
#include <string_view>

namespace pelmora::shell {

struct Asset {
    std::string_view path;  // "/index.html", "/assets/index-1a2b.js"
    std::string_view bytes;
    std::string_view mime;
};

// Every embedded file (defined in the generated source).
std::span<const Asset> embedded_assets();

// True when the interface was not built and a stand-in page is embedded.
bool interface_missing();

// The file for a request path: "/" and "" mean "/index.html"; a query or
// fragment is ignored. nullptr when there is no such file.
const Asset* find_asset(std::string_view request_path);

}  // namespace pelmora::shell
