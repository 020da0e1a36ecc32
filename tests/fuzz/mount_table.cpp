// The mount table as /proc/self/mountinfo gives it: every entry comes from
// one line and has each field it needs; the non-disk mounts found in it are
// never the root, and those a walk leaves out lie strictly below the walk's
// root, named from the root as the walk names paths.
#include <algorithm>
#include <string>
#include <utility>

#include "fuzz_check.hpp"
#include "platform/mounts.hpp"

using pelmora::fuzz::require;
using namespace pelmora::platform;

namespace {

void check_below(const NonDiskMounts& mounts, const std::string& root, const std::string& resolved_root) {
    auto below = mounts_below(mounts, root, resolved_root);
    require(below.points.size() <= mounts.points.size(), "no more points below a root than in the table");
    require(below.holders.size() <= below.points.size(), "every holder holds a point");
    std::string prefix = root == "/" ? root : root + "/";
    for (const auto& point : below.points) {
        require(point.size() > prefix.size() && point.starts_with(prefix), "a point lies below the root");
    }
}

// The kernel writes mount points in normal form: absolute, without empty,
// "." or ".." names and without a trailing "/".
bool normal_form(const std::string& path) {
    if (path.empty() || path.front() != '/') return false;
    if (path == "/") return true;
    std::string framed = path + "/";
    return framed.find("//") == std::string::npos && framed.find("/./") == std::string::npos &&
           framed.find("/../") == std::string::npos;
}

const std::pair<std::string, std::string> kRoots[] = {
    {"/", "/"},
    {"/home/ann", "/home/ann"},
    // A root given through a link: the table's names are the resolved ones.
    {"/home/ann/Link", "/srv/data"},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto text = pelmora::fuzz::as_text(data, size);
    auto entries = parse_mountinfo(text);
    size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    require(entries.size() <= lines, "at most one entry per line");
    for (const auto& entry : entries) {
        require(!entry.mount_point.empty() && !entry.root.empty(), "an entry has a mount point and a root");
        require(!entry.fs_type.empty(), "an entry has a file-system type");
    }
    // Whatever the names, nothing breaks.
    auto any = non_disk_mounts(entries);
    for (const auto& [root, resolved] : kRoots) mounts_below(any, root, resolved);
    // The properties hold for the names the kernel gives.
    std::erase_if(entries, [](const MountEntry& e) { return !normal_form(e.mount_point); });
    auto mounts = non_disk_mounts(entries);
    require(!mounts.points.contains("/"), "the root file system is never left out");
    for (const auto& [root, resolved] : kRoots) check_below(mounts, root, resolved);
    return 0;
}
