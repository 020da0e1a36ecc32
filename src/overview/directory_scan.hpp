#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

#include "base/cancel_token.hpp"
#include "base/reply.hpp"
#include "base/user_rules.hpp"
#include "overview/records.hpp"

namespace pelmora::overview {

// The item at `path` measured down to `depth_limit`: folders above the limit
// are expanded (their entries measured in parallel, largest first, ties in
// listing order), folders at the limit are measured in one piece. Links are
// followed, but a folder that links reach a second time, or that holds the
// link, is an empty folder there; a file with several names counts once, at
// the name reached first (the others are 0-byte items). Never fails: what
// cannot be looked up is a 0-byte item. Walks relative to open folders, so any depth measures alike.
// Once `cancel` is cancelled no further entry is read (the result is partial).
// What `rules` exclude below `path` is neither entered nor listed nor counted.
DirectoryInfo scan_recursive(const std::filesystem::path& path, uint32_t current_depth, uint32_t depth_limit,
                             const CancelToken* cancel = nullptr, const UserRules* rules = nullptr);

// The last path component, or the whole path when there is none ("/").
std::string display_name(const std::filesystem::path& path);

// Fails with "Scan cancelled" once `cancel` is cancelled, and without looking
// at it when `rules` exclude `path` itself.
Reply scan_directory_command(const std::string& path, uint32_t depth, const CancelToken* cancel = nullptr,
                             const UserRules* rules = nullptr);

}  // namespace pelmora::overview
