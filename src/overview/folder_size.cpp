#include "overview/folder_size.hpp"

#include <sys/stat.h>

namespace pelmora::overview {

// Simple first version; the descriptor-based parallel walker replaces it.
FolderSize get_directory_size(const std::filesystem::path& path) {
    namespace fs = std::filesystem;
    FolderSize total;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return total;
    if (S_ISREG(st.st_mode)) return {static_cast<uint64_t>(st.st_size), 1};
    if (!S_ISDIR(st.st_mode)) return total;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(path, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (::lstat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            total.bytes += static_cast<uint64_t>(st.st_size);
            total.files += 1;
        }
    }
    return total;
}

}  // namespace pelmora::overview
