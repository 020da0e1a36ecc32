#pragma once
// What takes space in a folder, counted as `du` counts it: the apparent sizes
// of the regular files below it, each file once however many names it has,
// no link followed below the folder, no file system that holds no files
// (proc, sysfs, tmpfs, ...) entered, no place walked twice through a bind
// mount. The answer has the shape of a directory listing (DirectoryInfo), so
// the same tables show it; unlike scan_directory, a folder has the same size
// at every depth, because the whole tree is measured in one walk.
#include <cstdint>
#include <filesystem>
#include <string>

#include "base/cancel_token.hpp"
#include "base/reply.hpp"
#include "base/unreadable_folders.hpp"
#include "base/user_rules.hpp"
#include "overview/records.hpp"

namespace pelmora::overview {

struct UsageQuery {
    std::string path;              // a link at the path itself is followed
    uint32_t depth = 1;            // levels of entries listed below the folder
    bool one_file_system = false;  // leave out other file systems mounted below it (`du -x`)
};

// The folder (or file) at `query.path` with its regular files and folders
// down to `query.depth`, each folder's entries largest first (ties in listing
// order); links, devices and the like are not listed. Entries a scan could
// not read are left out, and so is what the user's `rules` exclude (neither
// entered nor counted). Fails with "Path does not exist: {path}", or with
// "Scan cancelled" once `cancel` is cancelled.
Result<DirectoryInfo> measure_usage(const UsageQuery& query, const CancelToken* cancel = nullptr,
                                    UnreadableFolders* unreadable = nullptr,
                                    const UserRules* rules = nullptr);

Reply disk_usage_command(const UsageQuery& query, const CancelToken* cancel = nullptr,
                         const UserRules* rules = nullptr);

}  // namespace pelmora::overview
