#pragma once
// Metadata questions the scans ask of a location, following symbolic links.
#include <filesystem>

namespace pelmora::junk {

// The path's metadata can be read (it exists and its parents are readable).
inline bool metadata_readable(const std::filesystem::path& path) {
    std::error_code ec;
    auto status = std::filesystem::status(path, ec);
    return !ec && status.type() != std::filesystem::file_type::not_found;
}

}  // namespace pelmora::junk
