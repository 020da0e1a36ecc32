#pragma once
// Large fixture files without writing their bytes.
#include <cstdint>
#include <filesystem>

namespace pelmora::large_files {

inline constexpr uint64_t kMiB = 1'048'576;

// A file of `size` bytes at `path` (holes only), parent folders created.
void sparse_file(const std::filesystem::path& path, uint64_t size);

}  // namespace pelmora::large_files
