#include "platform/freedesktop_trash.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>

#include "platform/mounts.hpp"
#include "platform/safe_remove.hpp"
#include "platform/xdg_dirs.hpp"

namespace pelmora::platform {
namespace fs = std::filesystem;

namespace {

struct Owned {
    uint32_t mode = 0;
    uint32_t uid = 0;
};

std::optional<Owned> lstat_of(const fs::path& path) {
    struct stat st {};
    if (path.empty() || ::lstat(path.c_str(), &st) != 0) return std::nullopt;
    return Owned{.mode = st.st_mode, .uid = st.st_uid};
}

// Device and mount id: two folders with the same pair are on one mount, so a
// rename between them cannot meet EXDEV.
struct MountOf {
    uint64_t device = 0;
    std::optional<uint64_t> mount;
    bool operator==(const MountOf& o) const {
        return device == o.device && (!mount || !o.mount || *mount == *o.mount);
    }
};

std::optional<MountOf> mount_of(int dirfd, const char* name, bool follow_link) {
    struct statx sx;
    int flags = AT_NO_AUTOMOUNT | (follow_link ? 0 : AT_SYMLINK_NOFOLLOW) | (name[0] ? 0 : AT_EMPTY_PATH);
    if (::statx(dirfd, name, flags, STATX_MNT_ID, &sx) != 0) return std::nullopt;
    MountOf m{.device = makedev(sx.stx_dev_major, sx.stx_dev_minor), .mount = std::nullopt};
    if (sx.stx_mask & STATX_MNT_ID) m.mount = sx.stx_mnt_id;
    return m;
}

// Checked on the descriptor that is used from then on, never by path first
// and opened again: a folder of the user's that no other account can write
// into, where no one else can plant an entry that a restore would bring back.
bool is_own_trash(int fd, uint32_t uid) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == uid && (st.st_mode & 022) == 0;
}

// <top>/.Trash shared by the volume's users: a real folder with the sticky
// bit, so no one can remove or replace another user's <uid> folder in it.
bool is_shared_trash(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) != 0;
}

// The Trash folder `name` in `dir`, made with mode 0700 when `create` and
// missing, opened without following a link and checked on that descriptor.
// Invalid on failure, with errno set (EPERM when the checks fail).
UniqueFd open_trash_at(int dir, const char* name, uint32_t uid, bool create) {
    if (create && ::mkdirat(dir, name, 0700) != 0 && errno != EEXIST) return UniqueFd();
    UniqueFd fd = open_dir_at(dir, name);
    if (fd && !is_own_trash(fd.get(), uid)) {
        errno = EPERM;
        return UniqueFd();
    }
    return fd;
}

// Makes `name` in `dir` with mode 0700 unless something is there already,
// then opens it without following a link.
UniqueFd make_and_open(int dir, const char* name) {
    if (::mkdirat(dir, name, 0700) != 0 && errno != EEXIST) return UniqueFd();
    return open_dir_at(dir, name);
}

std::expected<OpenTrash, int> with_parts(UniqueFd trash, fs::path dir, fs::path base, bool home,
                                         bool create) {
    OpenTrash out;
    out.dir = std::move(dir);
    out.base = std::move(base);
    out.home = home;
    out.files = create ? make_and_open(trash.get(), "files") : open_dir_at(trash.get(), "files");
    if (!out.files) return std::unexpected(errno);
    out.info = create ? make_and_open(trash.get(), "info") : open_dir_at(trash.get(), "info");
    if (!out.info) return std::unexpected(errno);
    out.folder = std::move(trash);
    return out;
}

// The home Trash, opened through its data folder with the links of the
// running account and root only, and checked on its descriptor.
std::expected<UniqueFd, int> open_home_trash(const fs::path& trash, bool create) {
    auto data = resolve_folder(trash.parent_path().native(), LinkTrust::OwnOrRoot);
    if (!data) return std::unexpected(data.error());
    auto data_fd = open_dir_no_links(*data);
    if (!data_fd) return std::unexpected(data_fd.error());
    UniqueFd fd = open_trash_at(data_fd->get(), trash.filename().c_str(), current_user_id(), create);
    if (!fd) return std::unexpected(errno);
    return fd;
}

// The home Trash when it lies on the mount of `folder` (nothing otherwise),
// made if missing.
std::optional<std::expected<OpenTrash, int>> home_trash_on(const MountOf& folder) {
    auto trash = home_trash_dir();
    if (!trash) return std::nullopt;
    // Where the Trash is missing, the folder it would be made in decides.
    fs::path probe = *trash;
    while (!probe.empty() && ::access(probe.c_str(), F_OK) != 0 && probe != probe.parent_path())
        probe = probe.parent_path();
    if (mount_of(AT_FDCWD, probe.c_str(), true) != folder) return std::nullopt;

    std::error_code ec;
    fs::create_directories(trash->parent_path(), ec);
    auto fd = open_home_trash(*trash, true);
    if (!fd) return std::unexpected(fd.error());
    if (mount_of(fd->get(), "", false) != folder)
        return std::nullopt;  // the Trash itself is mounted elsewhere
    return with_parts(std::move(*fd), *trash, trash->parent_path(), true, true);
}

// The user's Trash folders at the top of a volume, in the order they are
// tried: <top>/.Trash/<uid> inside a real sticky .Trash, then <top>/.Trash-<uid>.
// Made when `create`, and then only the first that can be used.
std::vector<OpenTrash> volume_trashes_at(int top_fd, const fs::path& top, uint32_t uid, bool create,
                                         int& error) {
    std::vector<OpenTrash> out;
    const std::string id = std::to_string(uid);
    error = ENOENT;
    if (UniqueFd shared = open_dir_at(top_fd, ".Trash"); shared && is_shared_trash(shared.get())) {
        if (UniqueFd own = open_trash_at(shared.get(), id.c_str(), uid, create)) {
            auto trash = with_parts(std::move(own), top / ".Trash" / id, top, false, create);
            if (trash) out.push_back(std::move(*trash));
            if (create && !out.empty()) return out;
        }
    }
    const std::string name = ".Trash-" + id;
    // A folder of that name that someone else made, or can write into, could lead their way.
    UniqueFd own = open_trash_at(top_fd, name.c_str(), uid, create);
    if (!own) {
        error = errno;
        return out;
    }
    auto trash = with_parts(std::move(own), top / name, top, false, create);
    if (!trash) error = trash.error();
    if (trash) out.push_back(std::move(*trash));
    return out;
}

}  // namespace

uint32_t current_user_id() {
    return static_cast<uint32_t>(::getuid());
}

std::optional<uint32_t> owner_of(const fs::path& path) {
    auto st = lstat_of(path);
    if (!st) return std::nullopt;
    return st->uid;
}

std::optional<fs::path> home_trash_dir() {
    auto data = xdg_base_dir(XdgBase::Data);
    if (!data) return std::nullopt;
    return *data / "Trash";
}

std::vector<fs::path> volume_trash_dirs(const std::vector<std::string>& mount_points, uint32_t uid) {
    // The same checks, on descriptors, as a move or a restore makes: a Trash
    // folder that another account owns or can write into is not the user's.
    std::vector<fs::path> dirs;
    const std::string id = std::to_string(uid);
    const std::string own_name = ".Trash-" + id;
    for (const auto& top : mount_points) {
        auto top_fd = open_dir_no_links(top);
        if (!top_fd) continue;
        if (UniqueFd shared = open_dir_at(top_fd->get(), ".Trash"); shared && is_shared_trash(shared.get()))
            if (open_trash_at(shared.get(), id.c_str(), uid, false)) dirs.push_back(fs::path(top) / ".Trash" / id);
        if (open_trash_at(top_fd->get(), own_name.c_str(), uid, false)) dirs.push_back(fs::path(top) / own_name);
    }
    return dirs;
}

std::vector<std::string> local_volume_mount_points() {
    std::vector<std::string> points;
    for (const auto& volume : list_local_volumes()) points.push_back(volume.mount_point);
    return points;
}

std::optional<fs::path> volume_top_of(const fs::path& resolved_folder) {
    std::optional<fs::path> best;
    const std::string& folder = resolved_folder.native();
    for (const auto& entry : read_mount_table()) {
        const std::string& point = entry.mount_point;
        bool holds =
            folder == point || point == "/" ||
            (folder.starts_with(point) && folder.size() > point.size() && folder[point.size()] == '/');
        if (holds && (!best || point.size() >= best->native().size())) best = fs::path(point);
    }
    return best;
}

std::expected<OpenTrash, int> trash_for_folder(int folder, const fs::path& resolved_folder) {
    auto here = mount_of(folder, "", false);
    if (!here) return std::unexpected(errno);
    if (auto home = home_trash_on(*here)) return std::move(*home);
    auto top = volume_top_of(resolved_folder);
    if (!top) return std::unexpected(ENOENT);
    auto top_fd = open_dir_no_links(*top);
    if (!top_fd) return std::unexpected(top_fd.error());
    // The table's entry may be hidden by a later mount: the top must be the folder's own mount.
    if (mount_of(top_fd->get(), "", false) != *here) return std::unexpected(EXDEV);
    int error = 0;
    auto trashes = volume_trashes_at(top_fd->get(), *top, current_user_id(), true, error);
    if (trashes.empty()) return std::unexpected(error);
    return std::move(trashes.front());
}

std::vector<OpenTrash> trashes_for_folder(const fs::path& resolved_folder) {
    std::vector<OpenTrash> out;
    if (auto home = home_trash_dir()) {
        if (auto fd = open_home_trash(*home, false)) {
            auto trash = with_parts(std::move(*fd), *home, home->parent_path(), true, false);
            if (trash) out.push_back(std::move(*trash));
        }
    }
    auto top = volume_top_of(resolved_folder);
    if (!top) return out;
    auto top_fd = open_dir_no_links(*top);
    if (!top_fd) return out;
    int error = 0;
    for (auto& trash : volume_trashes_at(top_fd->get(), *top, current_user_id(), false, error))
        out.push_back(std::move(trash));
    return out;
}

int create_new_file_at(int dir, const std::string& name, std::string_view text) {
    int fd = ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    int err = 0;
    for (size_t done = 0; done < text.size() && err == 0;) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno != EINTR) err = errno;
        if (n > 0) done += static_cast<size_t>(n);
    }
    if (::close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
    if (err != 0) ::unlinkat(dir, name.c_str(), 0);
    return err;
}

int rename_no_replace_at(int from_dir, const std::string& from, int to_dir, const std::string& to) {
    if (::renameat2(from_dir, from.c_str(), to_dir, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL) return errno;
    // A file system without RENAME_NOREPLACE: check, then rename (a narrow race, never a copy).
    if (stat_at(to_dir, to.c_str(), false)) return EEXIST;
    return ::renameat(from_dir, from.c_str(), to_dir, to.c_str()) == 0 ? 0 : errno;
}

std::optional<std::string> read_small_file_at(int dir, const std::string& name, size_t limit) {
    UniqueFd fd(::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!fd) return std::nullopt;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > limit)
        return std::nullopt;
    std::string text(limit + 1, '\0');
    size_t got = 0;
    while (got < text.size()) {
        ssize_t n = ::read(fd.get(), text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    if (got > limit) return std::nullopt;  // grew since its length was read
    text.resize(got);
    return text;
}

std::optional<int64_t> modified_ns_at(int dir, const std::string& name) {
    struct stat st {};
    if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    return static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

bool is_user_trash_dir(const fs::path& dir) {
    if (auto home = home_trash_dir(); home && dir == home->lexically_normal()) return true;
    const std::string id = std::to_string(current_user_id());
    auto name = dir.filename().native();
    if (name == ".Trash-" + id) return true;
    return name == id && dir.parent_path().filename() == ".Trash";
}

}  // namespace pelmora::platform
