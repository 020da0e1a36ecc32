#pragma once
// One requested path, pinned down before anything is removed: its lexical
// form and the place it names once the links of its parent folders are
// resolved. Removal later goes to exactly that place, opened without
// following links, so what was checked is what is removed.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cleanup/protected_paths.hpp"

namespace pelmora::cleanup {

struct DeletionTarget {
    std::string received;
    std::string normalised;  // empty for a relative path
    // The parent folder with its links resolved, and the item's name in it;
    // no parent when the path cannot name anything on disk (missing parent,
    // relative path, the root, a NUL byte). The path may be of any length.
    std::optional<std::filesystem::path> parent;
    std::string name;
    // Why the parent could not be resolved (an errno value, 0 if it was).
    int unresolved = 0;

    std::string resolved_text() const { return parent ? (*parent / name).string() : normalised; }
};

// Links on the way are followed only when the running account or root owns
// them (see platform::LinkTrust).
DeletionTarget pin_target(const std::string& received);

// The text of a failure to pin a target that is not its absence: a link of
// another account on its way. Empty otherwise.
std::string pin_failure(const DeletionTarget& target);

// Whether the text as received reaches the pinned item itself. The lexical
// form can name something the system does not: "file/.." and "file/" name
// nothing, and "link/.." the folder above the link's target. Only an item
// that both name may be removed.
bool received_names_pinned(const DeletionTarget& target, int parent_fd);

// The rules applied to the lexical form and then to the resolved form.
std::optional<Refusal> target_refusal(const DeletionTarget& target, const std::vector<std::string>& homes);

}  // namespace pelmora::cleanup
