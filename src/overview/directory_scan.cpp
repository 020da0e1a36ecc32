#include "overview/directory_scan.hpp"

#include <fmt/format.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <vector>

#include "logging/log.hpp"
#include "overview/folder_size.hpp"
#include "platform/dir_entries.hpp"
#include "platform/text.hpp"

namespace pelmora::overview {

namespace fs = std::filesystem;

std::string display_name(const fs::path& path) {
    // Trailing separators and "." components do not name anything; ".." and
    // the root have no last component.
    std::string_view s = path.native();
    for (;;) {
        if (s.size() > 1 && s.back() == '/')
            s.remove_suffix(1);
        else if (s.size() > 2 && s.ends_with("/."))
            s.remove_suffix(2);
        else
            break;
    }
    auto slash = s.rfind('/');
    std::string_view last = slash == std::string_view::npos ? s : s.substr(slash + 1);
    if (last.empty() || last == "." || last == "..") return platform::lossy_utf8(path);
    return platform::lossy_utf8(last);
}

DirectoryInfo scan_recursive(const fs::path& path, uint32_t current_depth, uint32_t depth_limit) {
    DirectoryInfo info;
    info.path = platform::lossy_utf8(path);
    info.name = display_name(path);
    auto st = platform::stat_path(path, true);
    if (!st) {
        info.file_count = 1;
        return info;
    }
    if (st->type != platform::EntryType::Directory) {
        info.size = st->size;
        info.file_count = 1;
        return info;
    }
    info.is_dir = true;
    if (current_depth >= depth_limit) {
        FolderSize measured = get_directory_size(path);
        info.size = measured.bytes;
        info.file_count = measured.files;
        return info;
    }
    auto listing = platform::list_dir(path, true);
    if (!listing) return info;

    std::vector<DirectoryInfo> children(listing->size());
    tbb::parallel_for(size_t{0}, listing->size(), [&](size_t i) {
        std::string child = path.native();
        platform::append_path_component(child, (*listing)[i].name);
        children[i] = scan_recursive(fs::path(std::move(child)), current_depth + 1, depth_limit);
    });
    std::stable_sort(children.begin(), children.end(),
                     [](const DirectoryInfo& a, const DirectoryInfo& b) { return a.size > b.size; });
    for (const auto& c : children) {
        info.size += c.size;
        info.file_count += c.file_count;
    }
    info.children = std::move(children);
    return info;
}

Reply scan_directory_command(const std::string& path, uint32_t depth) {
    LOG_INFO("pelmora_lib", fmt::format("Scanning directory: {} (depth: {})", path, depth));
    if (!platform::stat_path(path, true, platform::StatDetail::None)) {
        std::string message = fmt::format("Path does not exist: {}", path);
        LOG_WARN("pelmora_lib", message);
        return fail(message);
    }
    DirectoryInfo result = scan_recursive(path, 0, depth);
    LOG_INFO("pelmora_lib", fmt::format("Directory scan complete: {} ({} bytes)", result.name, result.size));
    return Json(result);
}

}  // namespace pelmora::overview
