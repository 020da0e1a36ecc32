#include "platform/safe_remove.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

namespace pelmora::platform {
namespace {

constexpr int kWalkFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool is_dot_or_dotdot(const char* n) {
    return n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0));
}

// The id of the mount that holds `name` (links not followed), where the
// kernel tells it. A bind mount of the same file system shares the device
// number with what surrounds it, so only the mount id tells the two apart.
std::optional<uint64_t> mount_id_at(int dirfd, const char* name, int flags) {
    struct statx sx;
    if (::statx(dirfd, name, flags | AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_MNT_ID, &sx) != 0)
        return std::nullopt;
    if (!(sx.stx_mask & STATX_MNT_ID)) return std::nullopt;
    return sx.stx_mnt_id;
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
    TreeRemover(int top_dir, dev_t device, std::optional<uint64_t> mount)
        : top_dir_(top_dir), device_(device), mount_(mount) {}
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
        struct stat st;
        if (::fstat(fd, &st) != 0 || st.st_dev != device_ ||
            (mount_ && mount_id_at(fd, "", AT_EMPTY_PATH) != mount_)) {
            // Another file system, or a bind mount of any folder, mounted
            // below the item: not ours to empty.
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
    dev_t device_;
    std::optional<uint64_t> mount_;  // unknown on kernels without mount ids
    std::vector<Frame> stack_;
    int first_error_ = 0;
};

}  // namespace

std::expected<UniqueFd, int> open_dir_no_links(const std::filesystem::path& absolute) {
    const std::string& text = absolute.native();
    if (text.empty() || text[0] != '/') return std::unexpected(EINVAL);
    constexpr int kFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    UniqueFd current(::open("/", kFlags));
    if (current.get() < 0) return std::unexpected(errno);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('/', pos);
        if (end == std::string::npos) end = text.size();
        std::string part = text.substr(pos, end - pos);
        pos = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") return std::unexpected(EINVAL);
        UniqueFd next(::openat(current.get(), part.c_str(), kFlags));
        if (next.get() < 0) {
            int err = errno;
            struct stat st;
            if (err == ENOTDIR && ::fstatat(current.get(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISLNK(st.st_mode))
                err = ELOOP;
            return std::unexpected(err);
        }
        current = std::move(next);
    }
    return current;
}

int remove_entry_at(int dir, const std::string& name) {
    struct stat st;
    if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) return ::unlinkat(dir, name.c_str(), 0) == 0 ? 0 : errno;
    return TreeRemover(dir, st.st_dev, mount_id_at(dir, name.c_str(), 0)).run(name);
}

int unlink_file_at(int dir, const std::string& name) {
    return ::unlinkat(dir, name.c_str(), 0) == 0 ? 0 : errno;
}

}  // namespace pelmora::platform
