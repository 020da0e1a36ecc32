#pragma once
// Permission cases when the tests run as root: root passes every permission
// check, so the case runs the built binary as the unprivileged user "nobody".
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/fixtures.hpp"

namespace pelmora::test {

inline constexpr unsigned kNobodyId = 65534;

// Like run_pelmora, but as nobody (uid and gid 65534, no supplementary
// groups) when the tests run as root; as the current user otherwise. The
// fixture must be reachable by that user (see open_to_everyone).
RunResult run_pelmora_unprivileged(const std::vector<std::string>& args,
                                   const std::map<std::string, std::optional<std::string>>& env = {});

// Gives everyone search and read permission on `path` (a TempDir root is
// created private to its owner).
void open_to_everyone(const fs::path& path);

// Hands `path` and everything below it to nobody when running as root.
void give_to_nobody(const fs::path& path);

}  // namespace pelmora::test
