#pragma once
// Large fixture files without writing their bytes.
#include <cstdint>
#include <filesystem>

namespace pelmora::large_files {

// A file of `size` bytes at `path` (holes only), parent folders created.
void sparse_file(const std::filesystem::path& path, uint64_t size);

}  // namespace pelmora::large_files
