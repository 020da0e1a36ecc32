// The mount table as /proc/self/mountinfo gives it: every entry comes from
// one line and has each field it needs.
#include <algorithm>

#include "fuzz_check.hpp"
#include "platform/mounts.hpp"

using pelmora::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto text = pelmora::fuzz::as_text(data, size);
    auto entries = pelmora::platform::parse_mountinfo(text);
    size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    require(entries.size() <= lines, "at most one entry per line");
    for (const auto& entry : entries) {
        require(!entry.mount_point.empty() && !entry.root.empty(), "an entry has a mount point and a root");
        require(!entry.fs_type.empty(), "an entry has a file-system type");
        pelmora::platform::is_real_local_fs(entry.fs_type);
    }
    return 0;
}
