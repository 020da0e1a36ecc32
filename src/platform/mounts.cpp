#include "platform/mounts.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <unordered_map>

#include "platform/dir_entries.hpp"

namespace pelmora::platform {
namespace {

std::string unescape_octal(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '3' && s[i + 2] >= '0' &&
            s[i + 2] <= '7' && s[i + 3] >= '0' && s[i + 3] <= '7') {
            out += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::vector<std::string_view> split_spaces(std::string_view line) {
    std::vector<std::string_view> parts;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ') ++j;
        if (j > i) parts.push_back(line.substr(i, j - i));
        i = j;
    }
    return parts;
}

std::string last_component(const std::string& path) {
    std::filesystem::path p(path);
    auto name = p.filename().string();
    if (name.empty()) name = p.parent_path().filename().string();
    return name.empty() ? path : name;
}

}  // namespace

std::vector<MountEntry> parse_mountinfo(std::string_view text) {
    std::vector<MountEntry> out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view line =
            text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? text.size() : nl + 1;
        auto parts = split_spaces(line);
        // id parent major:minor root mount-point options [optional...] - type source super-options
        size_t dash = 0;
        for (size_t i = 6; i < parts.size(); ++i)
            if (parts[i] == "-") {
                dash = i;
                break;
            }
        if (dash == 0 || dash + 1 >= parts.size()) continue;
        MountEntry e;
        auto devs = parts[2];
        auto colon = devs.find(':');
        if (colon == std::string_view::npos) continue;
        unsigned maj =
            static_cast<unsigned>(std::strtoul(std::string(devs.substr(0, colon)).c_str(), nullptr, 10));
        unsigned min =
            static_cast<unsigned>(std::strtoul(std::string(devs.substr(colon + 1)).c_str(), nullptr, 10));
        e.device = makedev(maj, min);
        e.root = unescape_octal(parts[3]);
        e.mount_point = unescape_octal(parts[4]);
        e.fs_type = std::string(parts[dash + 1]);
        e.source = dash + 2 < parts.size() ? unescape_octal(parts[dash + 2]) : "";
        out.push_back(std::move(e));
    }
    return out;
}

std::vector<MountEntry> read_mount_table() {
    std::ifstream in("/proc/self/mountinfo");
    if (!in) return {};
    std::stringstream ss;
    ss << in.rdbuf();
    return parse_mountinfo(ss.str());
}

bool is_real_local_fs(std::string_view t) {
    static constexpr std::array<std::string_view, 22> kLocal = {
        "ext2",  "ext3",     "ext4",   "xfs",      "btrfs", "f2fs",    "vfat", "msdos",
        "exfat", "ntfs",     "ntfs3",  "fuseblk",  "hfs",   "hfsplus", "apfs", "zfs",
        "jfs",   "reiserfs", "nilfs2", "bcachefs", "udf",   "iso9660"};
    for (auto l : kLocal)
        if (t == l) return true;
    return false;
}

NonDiskMounts non_disk_mounts(const std::vector<MountEntry>& table) {
    std::unordered_map<std::string_view, const MountEntry*> in_use;
    for (const auto& m : table) in_use[m.mount_point] = &m;
    NonDiskMounts out;
    for (const auto& [point, m] : in_use)
        if (point != "/" && !is_real_local_fs(m->fs_type)) out.points.emplace(point);
    return out;
}

namespace {

std::optional<std::string> resolved(const std::filesystem::path& path);

// True when `path` is `point` or lies below it, component by component.
bool is_at_or_below(std::string_view path, std::string_view point) {
    if (point == "/") return path.starts_with('/');
    return path.starts_with(point) && (path.size() == point.size() || path[point.size()] == '/');
}

// The mounts in use, in table order: a later mount at the same point hides the earlier.
std::vector<const MountEntry*> mounts_in_use(const std::vector<MountEntry>& table) {
    std::unordered_map<std::string_view, const MountEntry*> last;
    for (const auto& m : table) last[m.mount_point] = &m;
    std::vector<const MountEntry*> out;
    for (const auto& m : table)
        if (last[m.mount_point] == &m) out.push_back(&m);
    return out;
}

// The mount that holds `place`: the deepest mount point at or above it.
const MountEntry* holder_of(const std::vector<const MountEntry*>& in_use, std::string_view place) {
    const MountEntry* holder = nullptr;
    for (const MountEntry* m : in_use)
        if (is_at_or_below(place, m->mount_point) &&
            (!holder || m->mount_point.size() > holder->mount_point.size()))
            holder = m;
    return holder;
}

// A part of a file system: its device and the folder, inside it, shown.
struct Part {
    uint64_t device = 0;
    std::string folder;

    bool overlaps(const Part& o) const {
        return device == o.device && (is_at_or_below(folder, o.folder) || is_at_or_below(o.folder, folder));
    }
};

}  // namespace

NonDiskMounts mounts_off_file_system(const std::vector<MountEntry>& table,
                                     const std::filesystem::path& root) {
    NonDiskMounts out = non_disk_mounts(table);
    const auto in_use = mounts_in_use(table);
    const MountEntry* holder = holder_of(in_use, resolved(root).value_or(root.native()));
    if (!holder) return out;
    for (const MountEntry* m : in_use)
        if (m->device != holder->device && m->mount_point != "/") out.points.emplace(m->mount_point);
    return out;
}

std::vector<std::string> repeated_mounts(const std::vector<MountEntry>& table,
                                         std::string_view resolved_root) {
    const auto in_use = mounts_in_use(table);
    const MountEntry* holder = holder_of(in_use, resolved_root);
    if (!holder) return {};
    std::string_view rest = resolved_root.substr(holder->mount_point == "/" ? 1 : holder->mount_point.size());
    if (rest.starts_with('/')) rest.remove_prefix(1);
    Part root{holder->device, holder->root};
    if (!rest.empty()) append_path_component(root.folder, rest);

    std::vector<Part> shown{root};
    std::vector<std::string> repeated;
    for (const MountEntry* m : in_use) {
        const std::string& point = m->mount_point;
        if (point.size() <= resolved_root.size() || !is_at_or_below(point, resolved_root)) continue;
        // Mounts inside one left out are never reached, and show nothing.
        if (std::ranges::any_of(repeated, [&](const std::string& r) { return is_at_or_below(point, r); }))
            continue;
        Part part{m->device, m->root};
        if (std::ranges::any_of(shown, [&](const Part& s) { return s.overlaps(part); }))
            repeated.push_back(point);
        else
            shown.push_back(std::move(part));
    }
    return repeated;
}

NonDiskMounts mounts_left_out(const std::vector<MountEntry>& table, const std::filesystem::path& root,
                              bool one_file_system) {
    NonDiskMounts out = one_file_system ? mounts_off_file_system(table, root) : non_disk_mounts(table);
    const std::string place = resolved(root).value_or(root.native());
    for (std::string& point : repeated_mounts(table, place)) out.points.insert(std::move(point));
    return out;
}

std::shared_ptr<const LiveMounts> current_mounts() {
    struct Live {
        std::mutex mu;
        bool opened = false;
        int watch = -1;  // the table, polled for changes
        std::shared_ptr<const LiveMounts> cached;
    };
    // Never destroyed: a walk may still ask while the process exits.
    static Live* live = new Live;
    std::lock_guard lock(live->mu);
    if (!live->opened) {
        // Opened before the first read, so a change in between is noticed.
        live->opened = true;
        live->watch = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    }
    bool stale = !live->cached || live->watch < 0;
    if (!stale) {
        // The kernel flags the table with POLLPRI | POLLERR once after each
        // change; without that flag the table is as it was last read.
        pollfd p{live->watch, POLLPRI, 0};
        const int ready = ::poll(&p, 1, 0);
        stale = ready < 0 || (ready > 0 && (p.revents & (POLLPRI | POLLERR | POLLNVAL)) != 0);
    }
    if (stale) {
        auto fresh = std::make_shared<LiveMounts>();
        fresh->table = read_mount_table();
        fresh->non_disk = non_disk_mounts(fresh->table);
        live->cached = std::move(fresh);
    }
    return live->cached;
}

std::shared_ptr<const NonDiskMounts> current_non_disk_mounts() {
    auto live = current_mounts();
    return std::shared_ptr<const NonDiskMounts>(live, &live->non_disk);
}

namespace {

// `point` (a mount point strictly below `resolved_root`) named the way a walk
// from `root` names it, joined name by name exactly as the walk joins them.
void add_below(MountsBelow& out, std::string_view point, std::string_view root,
               std::string_view resolved_root) {
    std::string_view rest;
    if (resolved_root == "/") {
        if (point.size() < 2 || point.front() != '/') return;
        rest = point.substr(1);
    } else {
        if (point.size() <= resolved_root.size() + 1 || !point.starts_with(resolved_root) ||
            point[resolved_root.size()] != '/')
            return;
        rest = point.substr(resolved_root.size() + 1);
    }
    const size_t slash = rest.rfind('/');
    std::string holder(root);
    if (slash != std::string_view::npos) append_path_component(holder, rest.substr(0, slash));
    std::string path = holder;
    append_path_component(path, slash == std::string_view::npos ? rest : rest.substr(slash + 1));
    out.holders.insert(std::move(holder));
    out.points.insert(std::move(path));
}

}  // namespace

MountsBelow mounts_below(const NonDiskMounts& mounts, std::string_view root, std::string_view resolved_root) {
    MountsBelow out;
    for (std::string_view point : mounts.points) add_below(out, point, root, resolved_root);
    return out;
}

namespace {

std::optional<std::string> resolved(const std::filesystem::path& path) {
    char* r = ::realpath(path.c_str(), nullptr);
    if (!r) return std::nullopt;
    std::string out(r);
    std::free(r);
    return out;
}

}  // namespace

MountsBelow mounts_below(const NonDiskMounts& mounts, const std::filesystem::path& root,
                         const std::vector<MountEntry>* table) {
    if (mounts.points.empty() && (!table || table->empty())) return {};
    auto real = resolved(root);
    if (!real) return {};
    MountsBelow out = mounts_below(mounts, root.native(), *real);
    if (table)
        for (const std::string& point : repeated_mounts(*table, *real))
            add_below(out, point, root.native(), *real);
    return out;
}

bool is_non_disk_mount_point(const NonDiskMounts& mounts, const std::filesystem::path& path) {
    if (mounts.points.empty()) return false;
    auto real = resolved(path);
    return real && mounts.points.contains(*real);
}

std::optional<std::string> fs_label(const std::string& source) {
    std::error_code ec;
    auto source_real = std::filesystem::canonical(source, ec);
    if (ec) return std::nullopt;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/disk/by-label", ec)) {
        std::error_code ec2;
        auto target = std::filesystem::canonical(entry.path(), ec2);
        if (!ec2 && target == source_real) return unescape_octal(entry.path().filename().string());
    }
    return std::nullopt;
}

std::optional<VolumeFigures> volume_figures(const std::string& mount_point) {
    struct statvfs st;
    if (::statvfs(mount_point.c_str(), &st) != 0) return std::nullopt;
    uint64_t unit = st.f_frsize ? st.f_frsize : st.f_bsize;
    return VolumeFigures{static_cast<uint64_t>(st.f_blocks) * unit, static_cast<uint64_t>(st.f_bfree) * unit,
                         static_cast<uint64_t>(st.f_bavail) * unit};
}

namespace {

// Where a file system is listed: at the mount of its root folder rather than
// at a bind mount of a folder inside it, else at the shorter mount point.
bool better_place(const MountEntry& a, const MountEntry& b) {
    if ((a.root == "/") != (b.root == "/")) return a.root == "/";
    return a.mount_point.size() < b.mount_point.size();
}

// Table positions of the real local mounts in use, each file system once.
std::vector<size_t> distinct_local_mounts(const std::vector<MountEntry>& table) {
    std::vector<size_t> kept;
    for (size_t i = 0; i < table.size(); ++i) {
        const auto& m = table[i];
        if (!is_real_local_fs(m.fs_type)) continue;
        bool hidden = false;
        for (size_t j = i + 1; j < table.size(); ++j)
            if (table[j].mount_point == m.mount_point) hidden = true;
        if (hidden) continue;
        auto same =
            std::find_if(kept.begin(), kept.end(), [&](size_t k) { return table[k].device == m.device; });
        if (same == kept.end())
            kept.push_back(i);
        else if (better_place(m, table[*same]))
            *same = i;
    }
    std::sort(kept.begin(), kept.end());
    return kept;
}

}  // namespace

std::vector<Volume> list_local_volumes(const std::vector<MountEntry>& table) {
    std::vector<Volume> out;
    for (size_t i : distinct_local_mounts(table)) {
        const auto& m = table[i];
        auto figures = volume_figures(m.mount_point);
        if (!figures) continue;
        auto label = fs_label(m.source);
        Volume v;
        v.name = label ? *label : (m.mount_point == "/" ? "File System" : last_component(m.mount_point));
        v.mount_point = m.mount_point;
        v.total = figures->total;
        v.free = figures->free;
        v.available = figures->available;
        v.mount = m;
        out.push_back(std::move(v));
    }
    return out;
}

std::vector<Volume> list_local_volumes() {
    return list_local_volumes(read_mount_table());
}

}  // namespace pelmora::platform
