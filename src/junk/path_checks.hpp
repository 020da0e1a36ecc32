#pragma once
// Metadata questions the scans ask of a path, following symbolic links.
#include <filesystem>

namespace pelmora::junk {

// The path's metadata can be read (it exists and its parents are readable).
inline bool metadata_readable(const std::filesystem::path& path) {
    std::error_code ec;
    auto status = std::filesystem::status(path, ec);
    return !ec && status.type() != std::filesystem::file_type::not_found;
}

inline bool is_folder(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

}  // namespace pelmora::junk
