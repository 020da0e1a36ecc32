#include "cleanup/deletion_target.hpp"

#include "platform/dir_entries.hpp"
#include "platform/safe_remove.hpp"

namespace pelmora::cleanup {

DeletionTarget pin_target(const std::string& received) {
    DeletionTarget t;
    t.received = received;
    auto normal = normalise_absolute(received);
    if (!normal) return t;
    t.normalised = *normal;
    // A NUL byte would cut the text short at the system call: the path cannot exist.
    if (received.find('\0') != std::string::npos || t.normalised == "/") return t;
    auto slash = t.normalised.rfind('/');
    std::string parent = slash == 0 ? std::string("/") : t.normalised.substr(0, slash);
    auto resolved = platform::resolve_folder(parent, platform::LinkTrust::OwnOrRoot);
    if (!resolved) {
        t.unresolved = resolved.error();
        return t;
    }
    t.parent = std::filesystem::path(*resolved);
    t.name = t.normalised.substr(slash + 1);
    return t;
}

std::string pin_failure(const DeletionTarget& target) {
    if (target.unresolved != platform::kLinkNotFollowed) return {};
    return "a symbolic link on its path belongs to another account, and such a link is never followed";
}

bool received_names_pinned(const DeletionTarget& target, int parent_fd) {
    // Trailing slashes are not part of the name: "link/" selects the link.
    // They do say that a folder is meant, so "file/" names nothing.
    std::string text = target.received;
    if (text.size() > 1 && text.back() == '/' && !platform::stat_any_length(text, false)) return false;
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    auto by_text = platform::stat_any_length(text, false);
    auto pinned = platform::stat_at(parent_fd, target.name.c_str(), false);
    return by_text && pinned && by_text->dev == pinned->dev && by_text->ino == pinned->ino;
}

std::optional<Refusal> target_refusal(const DeletionTarget& target, const std::vector<std::string>& homes) {
    if (auto r = protected_path_refusal(target.received, homes)) return r;
    if (target.parent) return protected_path_refusal(target.resolved_text(), homes);
    return std::nullopt;
}

}  // namespace pelmora::cleanup
