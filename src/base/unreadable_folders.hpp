#pragma once
// Folders a scan could not open or list completely (permission denied, an
// I/O error): how many, and the first few by path to name in a notice, so a
// scan that saw little because it could read little says so instead of
// passing an empty result off as good news. One collector serves every walk
// of a scan and may be added to from several threads at once.
#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace pelmora {

struct UnreadableSummary {
    uint64_t count = 0;
    std::vector<std::string> paths;  // the first few, in byte order of the path
};

class UnreadableFolders {
public:
    static constexpr size_t kNamed = 5;

    void add(std::string_view path) {
        std::lock_guard lock(mutex_);
        if (!seen_.emplace(path).second) return;
        ++summary_.count;
        auto& paths = summary_.paths;
        // Walks run in parallel; keeping the smallest paths names the same
        // few on every run.
        auto at = std::lower_bound(paths.begin(), paths.end(), path);
        if (paths.size() == kNamed && at == paths.end()) return;
        paths.insert(at, std::string(path));
        if (paths.size() > kNamed) paths.pop_back();
    }

    UnreadableSummary summary() const {
        std::lock_guard lock(mutex_);
        return summary_;
    }

private:
    mutable std::mutex mutex_;
    // Every path once: the walks of one scan may overlap.
    std::unordered_set<std::string> seen_;
    UnreadableSummary summary_;
};

}  // namespace pelmora
