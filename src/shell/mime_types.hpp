#pragma once
// Content types of the interface's files, by file-name extension. Shared by
// the asset embedder (at build time) and the servers.
#include <array>
#include <string_view>
#include <utility>

namespace pelmora::shell {

inline constexpr std::array<std::pair<std::string_view, std::string_view>, 20> kMimeTypes{{
    {".html", "text/html; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".mjs", "text/javascript; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".json", "application/json"},
    {".map", "application/json"},
    {".webmanifest", "application/manifest+json"},
    {".txt", "text/plain; charset=utf-8"},
    {".svg", "image/svg+xml"},
    {".png", "image/png"},
    {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},
    {".gif", "image/gif"},
    {".webp", "image/webp"},
    {".ico", "image/x-icon"},
    {".woff", "font/woff"},
    {".woff2", "font/woff2"},
    {".ttf", "font/ttf"},
    {".otf", "font/otf"},
    {".wasm", "application/wasm"},
}};

inline constexpr std::string_view kDefaultMimeType = "application/octet-stream";

// The content type for a file name; unknown extensions are plain bytes.
constexpr std::string_view mime_type_for(std::string_view name) {
    auto dot = name.rfind('.');
    auto slash = name.rfind('/');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return kDefaultMimeType;
    std::string_view ext = name.substr(dot);
    for (const auto& [known, type] : kMimeTypes) {
        if (known.size() != ext.size()) continue;
        bool same = true;
        for (size_t i = 0; i < ext.size() && same; ++i) {
            char c = ext[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            same = c == known[i];
        }
        if (same) return type;
    }
    return kDefaultMimeType;
}

}  // namespace pelmora::shell
