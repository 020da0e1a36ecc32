#pragma once
// What the user told Pelmora to leave alone. Folders are absolute and
// normalised (no trailing "/", no "." or ".." components); patterns are shell
// globs matched against one path component at a time.
#include <string>
#include <vector>

namespace pelmora {

struct UserRules {
    // Never scanned and never cleaned: the folder and everything below it.
    std::vector<std::string> excluded_folders;
    // Entries whose own name (or the name of a folder above them) matches.
    std::vector<std::string> excluded_patterns;
    // Duplicates inside these are compared but never offered for deletion.
    std::vector<std::string> reference_folders;

    bool excludes_anything() const { return !excluded_folders.empty() || !excluded_patterns.empty(); }
    friend bool operator==(const UserRules&, const UserRules&) = default;
};

}  // namespace pelmora
