#pragma once
// Whether a folder named by an XDG base variable can serve as that base.
// Everything directly in the cache base is offered as safe junk, and the
// config base is searched for cache folders, so a base that is the home, a
// user folder or a shared folder of the system would offer the user's
// documents, or other programs' files, for removal.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pelmora::platform {

struct BaseSurroundings {
    std::filesystem::path home;
    // Documents, Pictures, ...: configured and default places alike.
    std::vector<std::filesystem::path> user_dirs;
    // The other bases, by variable name: their defaults and their set values.
    std::vector<std::pair<std::string, std::filesystem::path>> other_bases;
};

// Why `value` cannot serve as a base, or nullopt when it can. It cannot when
// it is the home or holds it, is or holds a user folder or another base, or
// is or holds a shared folder of the system (/, /tmp, /var/tmp, /dev/shm,
// /run, ...). Paths are compared as written and with their links resolved.
std::optional<std::string> why_base_unusable(const std::filesystem::path& value,
                                             const BaseSurroundings& around);

}  // namespace pelmora::platform
