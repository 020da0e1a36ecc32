#include "large_files/file_icon.hpp"

#include <sys/stat.h>

#include "large_files/file_name.hpp"
#include "large_files/file_type.hpp"
#include "platform/file_icon_source.hpp"
#include "platform/text.hpp"

namespace pelmora::large_files {

namespace {

bool names_directory(const std::filesystem::path& path, PathIs is) {
    if (is == PathIs::File) return false;
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Trims ASCII white space at both ends, as the icon tool's output ends with a line break.
std::string trimmed(std::string text) {
    constexpr const char* kSpace = " \t\n\r\f\v";
    auto first = text.find_first_not_of(kSpace);
    if (first == std::string::npos) return {};
    auto last = text.find_last_not_of(kSpace);
    return text.substr(first, last - first + 1);
}

}  // namespace

IconCache& ICON_CACHE() {
    static IconCache cache;
    return cache;
}

std::string icon_cache_key(const std::filesystem::path& path, PathIs is) {
    std::string ext = lower_extension(path);
    if (ext == "app") return platform::lossy_utf8(path);
    if (!ext.empty()) return ext;
    return names_directory(path, is) ? "_dir" : "_file";
}

std::string get_fallback_icon(const std::filesystem::path& path, PathIs is) {
    std::string ext = lower_extension(path);
    // Only a path without a known extension needs to know whether it is a folder.
    std::string_view known = fallback_emoji(ext, false);
    if (known != fallback_emoji("", false)) return std::string(known);
    return std::string(fallback_emoji(ext, names_directory(path, is)));
}

std::string get_file_icon_from(const std::filesystem::path& path, const IconSource& source, PathIs is) {
    std::string key = icon_cache_key(path, is);
    IconCache& cache = ICON_CACHE();
    {
        std::lock_guard guard(cache.lock);
        if (auto it = cache.icons.find(key); it != cache.icons.end()) return it->second;
    }
    std::string icon;
    std::optional<std::string> png = source(path);
    std::string base64 = png ? trimmed(platform::lossy_utf8(*png)) : std::string();
    icon = base64.empty() ? get_fallback_icon(path, is) : "data:image/png;base64," + base64;
    {
        // A key stored meanwhile by another thread is left as it is.
        std::lock_guard guard(cache.lock);
        cache.icons.emplace(std::move(key), icon);
    }
    return icon;
}

std::string get_file_icon(const std::filesystem::path& path, PathIs is) {
    return get_file_icon_from(path, platform::system_file_icon, is);
}

}  // namespace pelmora::large_files
