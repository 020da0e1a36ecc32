#include "overview/directory_scan.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "logging/log.hpp"
#include "overview/folder_size.hpp"
#include "platform/descriptor_path.hpp"
#include "platform/dir_entries.hpp"
#include "platform/leave_out.hpp"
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

namespace {

struct FolderId {
    uint64_t dev = 0;
    uint64_t ino = 0;
    bool operator==(const FolderId&) const = default;
};

struct FolderIdHash {
    size_t operator()(const FolderId& k) const { return std::hash<uint64_t>()(k.dev * 1000003u ^ k.ino); }
};

// Folders expanded through links so far, across the whole scan: a folder that
// links reach several times (or that lies above the link, a cycle) is counted
// once, so no tree of links can make the scan grow exponentially.
struct LinkedFolders {
    std::mutex mu;
    std::unordered_set<FolderId, FolderIdHash> seen;

    bool claim(FolderId id) {
        std::lock_guard lock(mu);
        return seen.insert(id).second;
    }
};

// The folders above an entry, innermost last, as one linked chain per branch.
struct Ancestor {
    FolderId id;
    const Ancestor* up = nullptr;
};

bool is_ancestor(const Ancestor* chain, FolderId id) {
    for (; chain; chain = chain->up)
        if (chain->id == id) return true;
    return false;
}

struct ScanContext {
    uint32_t depth_limit = 0;
    const CancelToken* cancel = nullptr;
    const UserRules* rules = nullptr;
    LinkedFolders linked;
    platform::SeenFiles files;
};

// The entry `name` of the open folder `dirfd`, measured relative to that
// descriptor so depth never meets the system's path-length limit.
DirectoryInfo scan_entry(ScanContext& ctx, int dirfd, const char* name, std::string path, uint32_t depth,
                         const Ancestor* above) {
    DirectoryInfo info;
    info.path = platform::lossy_utf8(path);
    info.name = display_name(path);
    if (cancelled(ctx.cancel)) return info;
    auto st = platform::stat_at(dirfd, name, true);
    if (!st) {
        info.file_count = 1;
        return info;
    }
    if (st->type != platform::EntryType::Directory) {
        // Another name of a file counted elsewhere in the scan: listed, with its bytes counted there.
        if (st->type == platform::EntryType::Regular && !ctx.files.first_sight(*st)) return info;
        info.size = st->size;
        info.file_count = 1;
        return info;
    }
    info.is_dir = true;
    const FolderId id{st->dev, st->ino};
    auto own = platform::stat_at(dirfd, name, false, platform::StatDetail::None);
    const bool through_link = own && own->type == platform::EntryType::Symlink;
    // A folder reached again through a link is shown, empty: its bytes are
    // already counted where it was reached first.
    if (through_link && (is_ancestor(above, id) || !ctx.linked.claim(id))) return info;

    platform::UniqueFd fd = platform::open_dir_at(dirfd, name, true);
    if (!fd) return info;
    if (depth >= ctx.depth_limit) {
        // The walk below knows excluded folders by their paths, which a
        // descriptor's path does not show; only then is the folder named by its own.
        const bool holds_excluded = ctx.rules && !platform::excluded_folder_within(*ctx.rules, path).empty();
        FolderSize measured =
            get_directory_size(holds_excluded ? fs::path(path) : platform::descriptor_path(fd.get()),
                               ScanControl{.cancel = ctx.cancel, .rules = ctx.rules}, &ctx.files);
        info.size = measured.bytes;
        info.file_count = measured.files;
        return info;
    }
    auto listing = platform::list_dir(fd.get());
    if (!listing) return info;
    // Left out before any look-up: an excluded folder may be a mount that hangs.
    if (ctx.rules && ctx.rules->excludes_anything()) {
        std::erase_if(*listing, [&](const auto& entry) {
            std::string child = path;
            platform::append_path_component(child, entry.name);
            return platform::leaves_out_entry(*ctx.rules, child, entry.name);
        });
    }

    const Ancestor here{id, above};
    std::vector<DirectoryInfo> children(listing->size());
    tbb::parallel_for(size_t{0}, listing->size(), [&](size_t i) {
        const std::string& child_name = (*listing)[i].name;
        std::string child = path;
        platform::append_path_component(child, child_name);
        children[i] = scan_entry(ctx, fd.get(), child_name.c_str(), std::move(child), depth + 1, &here);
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

}  // namespace

DirectoryInfo scan_recursive(const fs::path& path, uint32_t current_depth, uint32_t depth_limit,
                             const CancelToken* cancel, const UserRules* rules) {
    ScanContext ctx;
    ctx.depth_limit = depth_limit;
    ctx.cancel = cancel;
    ctx.rules = rules;
    return scan_entry(ctx, AT_FDCWD, path.c_str(), path.native(), current_depth, nullptr);
}

Reply scan_directory_command(const std::string& path, uint32_t depth, const CancelToken* cancel,
                             const UserRules* rules) {
    LOG_INFO("pelmora_lib", fmt::format("Scanning directory: {} (depth: {})", path, depth));
    if (rules && platform::leaves_out_path(*rules, path))
        return fail(fmt::format("{} is excluded by your rules", path));
    if (!platform::stat_path(path, true, platform::StatDetail::None)) {
        std::string message = fmt::format("Path does not exist: {}", path);
        LOG_WARN("pelmora_lib", message);
        return fail(message);
    }
    DirectoryInfo result = scan_recursive(path, 0, depth, cancel, rules);
    if (cancelled(cancel)) return fail(std::string(kScanCancelledError));
    LOG_INFO("pelmora_lib", fmt::format("Directory scan complete: {} ({} bytes)", result.name, result.size));
    return Json(result);
}

}  // namespace pelmora::overview
