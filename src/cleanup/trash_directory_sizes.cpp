#include "cleanup/trash_directory_sizes.hpp"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <optional>

#include "cleanup/trash_info_file.hpp"
#include "platform/dir_walk.hpp"
#include "platform/freedesktop_trash.hpp"
#include "platform/safe_remove.hpp"

namespace pelmora::cleanup {
namespace {

constexpr const char* kFile = "directorysizes";
constexpr size_t kLimit = 16 * 1024 * 1024;

// The decoded name a line is about; nullopt for a line that is not one.
std::optional<std::string> name_of_line(std::string_view line) {
    auto first = line.find(' ');
    if (first == std::string_view::npos) return std::nullopt;
    auto second = line.find(' ', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    return percent_decode(line.substr(second + 1));
}

template <typename Keep>
std::string filtered(std::string_view text, Keep keep) {
    std::string out;
    while (!text.empty()) {
        auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || !keep(name_of_line(line))) continue;
        out.append(line);
        out += '\n';
    }
    return out;
}

struct UsageVisitor {
    using Acc = uint64_t;
    void file(Acc& acc, const platform::WalkEntry& e) const {
        if (e.stat) acc += e.stat->allocated_bytes();
    }
    void child(Acc& acc, Acc&& sub, const platform::WalkEntry& dir, bool) const {
        acc += sub + (dir.stat ? dir.stat->allocated_bytes() : 0);
    }
    void merge(Acc& earlier, Acc&& later) const { earlier += later; }
};

void replace_file(int trash, const std::string& before, const std::string& after) {
    if (after == before) return;
    static std::atomic<unsigned> counter{0};
    const std::string temp = std::string(kFile) + "." + std::to_string(::getpid()) + "." +
                             std::to_string(counter.fetch_add(1)) + ".tmp";
    if (platform::create_new_file_at(trash, temp, after) != 0) return;
    std::error_code ec;
    std::filesystem::rename(platform::path_through_descriptor(trash, temp),
                            platform::path_through_descriptor(trash, kFile), ec);
    if (ec) platform::unlink_file_at(trash, temp);
}

}  // namespace

std::string with_directory_size(std::string_view text, std::string_view name, uint64_t bytes, int64_t mtime) {
    std::string out = filtered(text, [&](const std::optional<std::string>& n) { return !n || *n != name; });
    out += std::to_string(bytes) + " " + std::to_string(mtime) + " " + percent_encode_path(name) + "\n";
    return out;
}

std::string without_directory_sizes(std::string_view text, const std::vector<std::string>& names) {
    return filtered(text, [&](const std::optional<std::string>& n) {
        return !n || std::find(names.begin(), names.end(), *n) == names.end();
    });
}

uint64_t disk_usage(const std::filesystem::path& folder) {
    platform::WalkOptions options;
    options.dir_stat = platform::StatDetail::Basic;
    auto own = platform::stat_path(folder, true);
    return (own ? own->allocated_bytes() : 0) + platform::walk_tree(folder, options, UsageVisitor{}).acc;
}

void record_directory_size(int trash, const std::string& name, uint64_t bytes, int64_t mtime) {
    auto before = platform::read_small_file_at(trash, kFile, kLimit);
    if (!before && platform::stat_at(trash, kFile, false)) return;  // unreadable or huge: leave it be
    std::string text = before.value_or("");
    replace_file(trash, text, with_directory_size(text, name, bytes, mtime));
}

void forget_directory_sizes(int trash, const std::vector<std::string>& names) {
    if (names.empty()) return;
    auto before = platform::read_small_file_at(trash, kFile, kLimit);
    if (!before) return;
    replace_file(trash, *before, without_directory_sizes(*before, names));
}

}  // namespace pelmora::cleanup
