#include "overview/user_folders.hpp"

#include <algorithm>

#include "platform/dir_entries.hpp"
#include "platform/xdg_dirs.hpp"

namespace pelmora::overview {

std::array<std::string, 2> user_folder_places(const std::string& home, const UserFolderKind& kind) {
    std::string own = home + "/" + std::string(kind.home_name);
    auto desktop = platform::xdg_user_dir(kind.xdg_key, kind.xdg_name);
    return {own, desktop ? desktop->native() : own};
}

std::vector<size_t> distinct_folders(std::span<const std::string> paths) {
    struct Seen {
        uint64_t dev = 0;
        uint64_t ino = 0;
        size_t kept = 0;  // index in the answer
        bool kept_is_link = false;
    };
    std::vector<Seen> seen;
    std::vector<size_t> kept;
    for (size_t i = 0; i < paths.size(); ++i) {
        auto target = platform::stat_path(paths[i], true, platform::StatDetail::Basic);
        if (!target) continue;
        auto own = platform::stat_path(paths[i], false, platform::StatDetail::None);
        const bool is_link = own && own->type == platform::EntryType::Symlink;
        Seen* same = nullptr;
        for (Seen& s : seen)
            if (s.dev == target->dev && s.ino == target->ino) same = &s;
        if (!same) {
            seen.push_back({target->dev, target->ino, kept.size(), is_link});
            kept.push_back(i);
        } else if (same->kept_is_link && !is_link) {
            // The folder under its own name rather than through a link to it.
            kept[same->kept] = i;
            same->kept_is_link = false;
        }
    }
    // A path that replaced a link to its folder is walked in its own place.
    std::ranges::sort(kept);
    return kept;
}

}  // namespace pelmora::overview
