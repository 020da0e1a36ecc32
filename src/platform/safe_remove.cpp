#include "platform/safe_remove.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <optional>

namespace pelmora::platform {
namespace {

constexpr int kWalkFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr int kPathFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;  // for passing through a folder
constexpr int kMaxLinks = 40;                                 // the kernel's own bound on links in one lookup

bool is_dot_or_dotdot(const char* n) {
    return n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0));
}

// The mount that holds an entry (links not followed). A bind mount of the
// same file system shares the device number with what surrounds it, so only
// the mount id tells the two apart; it is unknown on kernels without it.
struct MountIdentity {
    dev_t device = 0;
    std::optional<uint64_t> mount;

    bool same_as(const MountIdentity& o) const {
        return device == o.device && (!mount || !o.mount || *mount == *o.mount);
    }
};

std::optional<MountIdentity> mount_identity_at(int dirfd, const char* name, int flags) {
    struct statx sx;
    if (::statx(dirfd, name, flags | AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_MNT_ID, &sx) != 0)
        return std::nullopt;
    MountIdentity id{makedev(sx.stx_dev_major, sx.stx_dev_minor), std::nullopt};
    if (sx.stx_mask & STATX_MNT_ID) id.mount = sx.stx_mnt_id;
    return id;
}

std::optional<MountIdentity> mount_identity_of(int fd) {
    return mount_identity_at(fd, "", AT_EMPTY_PATH);
}

// One folder being emptied: its open stream and its name inside the folder below it on the stack.
struct Frame {
    DIR* stream = nullptr;
    std::string name;
};

// The iterative walk behind remove_entry_at; one open descriptor per level,
// so depth costs no stack.
class TreeRemover {
public:
    TreeRemover(int top_dir, MountIdentity mount) : top_dir_(top_dir), mount_(mount) {}
    ~TreeRemover() {
        for (auto& f : stack_) ::closedir(f.stream);
    }

    int run(const std::string& name) {
        enter(top_dir_, name);
        while (!stack_.empty()) step();
        return first_error_;
    }

private:
    void note(int err) {
        if (err != ENOENT && first_error_ == 0) first_error_ = err;
    }

    int current_dir() const { return stack_.empty() ? top_dir_ : ::dirfd(stack_.back().stream); }

    // Opens a folder to empty it. What turns out not to be a folder (a link
    // swapped in, a file) is removed as a single entry instead.
    void enter(int parent, const std::string& name) {
        int fd = ::openat(parent, name.c_str(), kWalkFlags);
        if (fd < 0) {
            int err = errno;
            if (err == ENOTDIR || err == ELOOP) {
                if (::unlinkat(parent, name.c_str(), 0) != 0) note(errno);
            } else if (err != ENOENT) {
                // An empty folder without read permission can still go.
                if (::unlinkat(parent, name.c_str(), AT_REMOVEDIR) != 0) note(err);
            }
            return;
        }
        auto here = mount_identity_of(fd);
        if (!here || !here->same_as(mount_)) {
            // Another file system, or a bind mount of any folder, mounted at
            // or below the item: not ours to empty.
            ::close(fd);
            if (::unlinkat(parent, name.c_str(), AT_REMOVEDIR) != 0) note(errno);
            return;
        }
        DIR* stream = ::fdopendir(fd);
        if (!stream) {
            note(errno);
            ::close(fd);
            return;
        }
        stack_.push_back(Frame{stream, name});
    }

    void step() {
        Frame& top = stack_.back();
        errno = 0;
        dirent* e = ::readdir(top.stream);
        if (!e) {
            if (errno != 0) note(errno);
            std::string name = std::move(top.name);
            ::closedir(top.stream);
            stack_.pop_back();
            if (::unlinkat(current_dir(), name.c_str(), AT_REMOVEDIR) != 0) note(errno);
            return;
        }
        if (is_dot_or_dotdot(e->d_name)) return;
        int dir = ::dirfd(top.stream);
        if (e->d_type != DT_DIR && e->d_type != DT_UNKNOWN) {
            if (::unlinkat(dir, e->d_name, 0) == 0) return;
            if (errno != EISDIR) {
                note(errno);
                return;
            }
            // Replaced by a folder since the listing: fall through and empty it.
        }
        enter(dir, e->d_name);  // may invalidate `top`
    }

    int top_dir_;
    MountIdentity mount_;  // the mount of the folder that holds the item
    std::vector<Frame> stack_;
    int first_error_ = 0;
};

}  // namespace

std::vector<std::string_view> path_components(std::string_view path, bool keep_dots) {
    std::vector<std::string_view> out;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t end = path.find('/', pos);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(pos, end - pos);
        pos = end + 1;
        if (!part.empty() && (keep_dots || part != ".")) out.push_back(part);
    }
    return out;
}

std::expected<UniqueFd, int> open_child_no_link(int dir, const std::string& name) {
    UniqueFd next(::openat(dir, name.c_str(), kPathFlags | O_NOFOLLOW));
    if (next) return next;
    int err = errno;
    struct stat st;
    if (err == ENOTDIR && ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
        err = ELOOP;
    return std::unexpected(err);
}

std::expected<UniqueFd, int> open_dir_no_links(const std::filesystem::path& absolute) {
    const std::string& text = absolute.native();
    if (text.empty() || text[0] != '/') return std::unexpected(EINVAL);
    UniqueFd current(::open("/", kPathFlags | O_NOFOLLOW));
    if (current.get() < 0) return std::unexpected(errno);
    for (auto view : path_components(text)) {
        const std::string part(view);
        if (part == "..") return std::unexpected(EINVAL);
        auto next = open_child_no_link(current.get(), part);
        if (!next) return std::unexpected(next.error());
        current = std::move(*next);
    }
    return current;
}

std::expected<UniqueFd, DirFailure> open_or_make_dir_no_links(
    const std::filesystem::path& absolute, const std::function<bool(const std::string&)>& may_make) {
    const std::string& text = absolute.native();
    if (text.empty() || text[0] != '/') return std::unexpected(DirFailure{EINVAL, text});
    UniqueFd current(::open("/", kPathFlags | O_NOFOLLOW));
    if (!current) return std::unexpected(DirFailure{errno, "/"});
    std::string reached;
    for (auto view : path_components(text)) {
        const std::string part(view);
        append_path_component(reached, part);
        if (part == "..") return std::unexpected(DirFailure{EINVAL, reached});
        auto next = open_child_no_link(current.get(), part);
        if (!next && next.error() == ENOENT) {
            if (!may_make(reached)) return std::unexpected(DirFailure{ENOENT, reached});
            // Made by someone else meanwhile is as good: it is opened without following a link.
            if (::mkdirat(current.get(), part.c_str(), 0777) != 0 && errno != EEXIST)
                return std::unexpected(DirFailure{errno, reached});
            next = open_child_no_link(current.get(), part);
        }
        if (!next) return std::unexpected(DirFailure{next.error(), reached});
        current = std::move(*next);
    }
    return current;
}

std::expected<std::string, int> resolve_folder(std::string_view absolute, LinkTrust trust) {
    if (absolute.empty() || absolute[0] != '/' || absolute.find('\0') != std::string_view::npos)
        return std::unexpected(EINVAL);
    UniqueFd current(::open("/", kPathFlags));
    if (!current) return std::unexpected(errno);
    std::vector<std::string> resolved;
    const auto given = path_components(absolute);
    std::deque<std::string> todo(given.begin(), given.end());
    int links = 0;
    while (!todo.empty()) {
        std::string part = std::move(todo.front());
        todo.pop_front();
        if (part == "..") {
            // What was reached so far holds no links, so its parent on disk is
            // its parent by name as well (the root is its own parent).
            if (!resolved.empty()) resolved.pop_back();
            UniqueFd up(::openat(current.get(), "..", kPathFlags));
            if (!up) return std::unexpected(errno);
            current = std::move(up);
            continue;
        }
        struct stat st;
        if (::fstatat(current.get(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return std::unexpected(errno);
        if (S_ISLNK(st.st_mode)) {
            if (trust == LinkTrust::OwnOrRoot && st.st_uid != 0 && st.st_uid != ::geteuid())
                return std::unexpected(kLinkNotFollowed);
            if (++links > kMaxLinks) return std::unexpected(ELOOP);
            std::string target(PATH_MAX, '\0');
            ssize_t n = ::readlinkat(current.get(), part.c_str(), target.data(), target.size());
            if (n < 0) return std::unexpected(errno);
            target.resize(static_cast<size_t>(n));
            auto more = path_components(target);
            todo.insert(todo.begin(), more.begin(), more.end());
            if (target.starts_with('/')) {
                resolved.clear();
                current = UniqueFd(::open("/", kPathFlags));
                if (!current) return std::unexpected(errno);
            }
            continue;
        }
        if (!S_ISDIR(st.st_mode)) return std::unexpected(ENOTDIR);
        UniqueFd next(::openat(current.get(), part.c_str(), kPathFlags | O_NOFOLLOW));
        if (!next) return std::unexpected(errno);
        current = std::move(next);
        resolved.push_back(std::move(part));
    }
    std::string out;
    for (const auto& part : resolved) append_path_component(out, part);
    return out.empty() ? std::string("/") : out;
}

std::optional<FileStat> stat_any_length(std::string_view absolute, bool follow_link) {
    // A NUL byte would cut the text short at the system call.
    if (absolute.empty() || absolute[0] != '/' || absolute.find('\0') != std::string_view::npos)
        return std::nullopt;
    if (absolute.size() < PATH_MAX) return stat_path(std::string(absolute), follow_link);
    UniqueFd current(::open("/", kPathFlags));
    if (!current) return std::nullopt;
    auto parts = path_components(absolute, true);
    if (parts.empty()) return stat_fd(current.get());
    // A trailing slash follows a link at the end and asks for a folder.
    const bool folder_meant = absolute.back() == '/';
    const std::string last(parts.back());
    parts.pop_back();
    // Each step is one component, so the system applies its own rules to it
    // (links followed, ".." taken after them) and no length limit to the whole.
    for (auto part : parts) {
        UniqueFd next(::openat(current.get(), std::string(part).c_str(), kPathFlags));
        if (!next) return std::nullopt;
        current = std::move(next);
    }
    auto st = stat_at(current.get(), last.c_str(), follow_link || folder_meant);
    if (st && folder_meant && st->type != EntryType::Directory) return std::nullopt;
    return st;
}

std::filesystem::path path_through_descriptor(int dir, std::string_view name) {
    std::string text = "/proc/self/fd/" + std::to_string(dir);
    append_path_component(text, name);
    return text;
}

bool is_mount_point_at(int dir, const std::string& name) {
    auto holder = mount_identity_of(dir);
    auto item = mount_identity_at(dir, name.c_str(), 0);
    return holder && item && !item->same_as(*holder);
}

bool holds_mount_point(const std::vector<MountEntry>& table, std::string_view resolved) {
    for (const auto& entry : table) {
        const std::string& point = entry.mount_point;
        if (point.starts_with(resolved) &&
            (point.size() == resolved.size() || resolved == "/" || point[resolved.size()] == '/'))
            return true;
    }
    return false;
}

int remove_entry_at(int dir, const std::string& name) {
    struct stat st;
    if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) return ::unlinkat(dir, name.c_str(), 0) == 0 ? 0 : errno;
    auto holder = mount_identity_of(dir);
    if (!holder) return errno;
    // Compared with the holding folder, so a mount at the item itself is
    // left alone as well as any below it.
    return TreeRemover(dir, *holder).run(name);
}

int unlink_file_at(int dir, const std::string& name) {
    return ::unlinkat(dir, name.c_str(), 0) == 0 ? 0 : errno;
}

}  // namespace pelmora::platform
