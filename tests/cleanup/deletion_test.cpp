// What delete_files removes, measures and reports, on fixture folders only.
#include "cleanup/deletion.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <set>

#include "logging/record_line.hpp"
#include "platform/safe_remove.hpp"
#include "support/binary_as_nobody.hpp"
#include "support/fixtures.hpp"

namespace pelmora::cleanup {
namespace {

namespace fs = std::filesystem;
using platform::UniqueFd;
using test::FakeTools;
using test::ScopedEnv;
using test::TempDir;

// Runs the request in the default mode, records a non-fatal failure with the error text when there
// is no reply, and returns a null Json so the test's own checks fail rather than stop.
Json delete_ok(const std::vector<std::string>& paths) {
    auto reply = delete_files_command(paths);
    EXPECT_TRUE(reply.has_value()) << reply.error();
    return reply.value_or(Json());
}

TEST(DeleteFiles, AnswersTheRecordKeysInOrder) {
    TempDir tmp;
    // A missing path alone gives zero counts and empty lists, and comparing the dump pins the key
    // order as well as the values.
    auto answer = delete_ok({(tmp / "missing").string()});
    EXPECT_EQ(answer.dump(), R"({"deleted_count":0,"deleted_size":0,"failed":[],"trashed":[]})");
}

TEST(DeleteFiles, RemovesFilesAndFoldersAndCountsWhatWasMeasured) {
    TempDir tmp;
    test::write_file(tmp / "a.bin", 100);
    test::write_file(tmp / "dir" / "x", 200);
    test::write_file(tmp / "dir" / "sub" / "deeper" / "y", 300);
    fs::create_directories(tmp / "dir" / "empty");
    test::write_file(tmp / "keep.txt", 7);

    // The folder is named with a trailing slash, and the missing path is passed over without a
    // failure entry.
    auto answer =
        delete_ok({(tmp / "a.bin").string(), (tmp / "dir").string() + "/", (tmp / "missing").string()});
    // Each selected item counts once whatever it holds, so a.bin and dir make 2.
    EXPECT_EQ(answer["deleted_count"], 2);
    // 600 is 100 + 200 + 300, the bytes of the three files; the empty folder adds nothing.
    EXPECT_EQ(answer["deleted_size"], 600);
    EXPECT_TRUE(answer["failed"].empty());
    EXPECT_FALSE(fs::exists(tmp / "a.bin"));
    EXPECT_FALSE(fs::exists(tmp / "dir"));
    EXPECT_TRUE(fs::exists(tmp / "keep.txt"));
}

// A file with several names frees its space only with its last name: what is
// claimed as freed counts it once, and only when every name of it went.
TEST(DeleteFiles, FreedBytesCountAFileWithSeveralNamesOnceAndOnlyWithItsLastName) {
    // Each case names what is removed and the bytes the reply must claim as freed.
    struct Case {
        const char* name;
        std::vector<std::string> removed;  // relative to the fixture
        uint64_t freed;
    };
    // shared.bin (1000 bytes) has the names dir/shared.bin, dir/again.bin and other/shared.bin;
    // dir also holds own.bin (10 bytes).
    const std::vector<Case> cases{
        {"one name of three", {"dir/shared.bin"}, 0},
        {"a folder holding two of three names", {"dir"}, 10},
        {"the folder, then the last name", {"dir", "other/shared.bin"}, 1010},
        {"every name one by one", {"other/shared.bin", "dir/again.bin", "dir/shared.bin"}, 1000},
    };
    // Traced: one name of three leaves two, so 0; dir takes own.bin and two names, so 10; then
    // other/shared.bin is the last name, so 10 + 1000 = 1010; the three names one by one free 1000
    // just once.
    for (const auto& c : cases) {
        // Both modes must report the same numbers.
        for (Mode mode : {Mode::Permanent, Mode::ToTrash}) {
            SCOPED_TRACE(std::string(c.name) + (mode == Mode::ToTrash ? ", to the Trash" : ", permanently"));
            // A fresh fixture per case and mode, since every run removes names from it; HOME is
            // set to it and XDG_DATA_HOME unset before the call.
            TempDir tmp;
            ScopedEnv home("HOME", tmp.path().string());
            ScopedEnv data("XDG_DATA_HOME", std::nullopt);
            test::write_file(tmp / "dir" / "shared.bin", 1000);
            test::write_file(tmp / "dir" / "own.bin", 10);
            fs::create_directories(tmp / "other");
            fs::create_hard_link(tmp / "dir" / "shared.bin", tmp / "dir" / "again.bin");
            fs::create_hard_link(tmp / "dir" / "shared.bin", tmp / "other" / "shared.bin");
            std::vector<std::string> paths;
            for (const auto& r : c.removed) paths.push_back((tmp / r).string());
            auto reply = delete_files_command(paths, mode);
            ASSERT_TRUE(reply.has_value()) << reply.error();
            // deleted_count is the number of names requested, even when a case frees nothing.
            EXPECT_EQ((*reply)["deleted_count"], c.removed.size());
            EXPECT_EQ((*reply)["deleted_size"], c.freed);
        }
    }
}

TEST(DeleteFiles, LinkSelectedByItselfIsRemovedAsALinkOnly) {
    TempDir tmp;
    test::write_file(tmp / "target" / "data.bin", 5000);
    test::write_file(tmp / "file.bin", 3000);
    fs::create_directory_symlink(tmp / "target", tmp / "dir-link");
    fs::create_symlink(tmp / "file.bin", tmp / "file-link");

    auto answer = delete_ok({(tmp / "dir-link").string(), (tmp / "file-link").string()});
    EXPECT_EQ(answer["deleted_count"], 2);
    // Removing a link frees the link, not what it points to.
    EXPECT_LT(answer["deleted_size"].get<uint64_t>(), 3000u);
    // symlink_status looks at the links themselves, so a surviving target cannot make them seem
    // present.
    EXPECT_FALSE(fs::exists(fs::symlink_status(tmp / "dir-link")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(tmp / "file-link")));
    EXPECT_EQ(fs::file_size(tmp / "target" / "data.bin"), 5000u);
    EXPECT_EQ(fs::file_size(tmp / "file.bin"), 3000u);
}

TEST(DeleteFiles, LinksInsideARemovedFolderAreNotFollowed) {
    TempDir tmp;
    test::write_file(tmp / "outside" / "precious" / "photo.jpg", 4000);
    test::write_file(tmp / "outside" / "notes.txt", 40);
    test::write_file(tmp / "junk" / "cache.bin", 10);
    fs::create_directory_symlink(tmp / "outside", tmp / "junk" / "to-outside");
    fs::create_directories(tmp / "junk" / "nested");
    fs::create_directory_symlink(tmp / "outside" / "precious", tmp / "junk" / "nested" / "precious-link");
    fs::create_symlink(tmp / "outside" / "notes.txt", tmp / "junk" / "notes-link");
    // Links to a folder outside, to a nested one, to a file and to / all sit inside junk.
    fs::create_directory_symlink("/", tmp / "junk" / "root-link");

    auto answer = delete_ok({(tmp / "junk").string()});
    // Only the one requested path counts, and the size is exactly cache.bin's 10 bytes: nothing
    // behind the links is measured or removed.
    EXPECT_EQ(answer["deleted_count"], 1);
    EXPECT_EQ(answer["deleted_size"], 10);
    EXPECT_TRUE(answer["failed"].empty()) << answer.dump();
    EXPECT_FALSE(fs::exists(fs::symlink_status(tmp / "junk")));
    EXPECT_EQ(fs::file_size(tmp / "outside" / "precious" / "photo.jpg"), 4000u);
    EXPECT_EQ(fs::file_size(tmp / "outside" / "notes.txt"), 40u);
}

TEST(DeleteFiles, RemovesThroughALinkedParentFolderAtTheResolvedPlace) {
    TempDir tmp;
    test::write_file(tmp / "real" / "old.zip", 20);
    test::write_file(tmp / "real" / "keep.zip", 20);
    fs::create_directory_symlink(tmp / "real", tmp / "alias");

    // The path runs through alias, so the item removed is real/old.zip; the sibling and the alias
    // link itself stay.
    auto answer = delete_ok({(tmp / "alias" / "old.zip").string()});
    EXPECT_EQ(answer["deleted_count"], 1);
    EXPECT_FALSE(fs::exists(tmp / "real" / "old.zip"));
    EXPECT_TRUE(fs::exists(tmp / "real" / "keep.zip"));
    EXPECT_TRUE(fs::is_symlink(tmp / "alias"));
}

TEST(DeleteFiles, MissingPathsAndDanglingLinksArePassedOver) {
    TempDir tmp;
    fs::create_symlink(tmp / "nowhere", tmp / "dangling");
    // A missing file, a missing parent, a dangling link and a name with an embedded NUL; the
    // explicit length 8 keeps the NUL and the y in the string.
    auto answer = delete_ok({(tmp / "missing").string(), (tmp / "no" / "parent").string(),
                             (tmp / "dangling").string(), std::string("/tmp/x\0y", 8)});
    // None of them becomes a failure entry; all four are passed over silently.
    EXPECT_EQ(answer.dump(), R"({"deleted_count":0,"deleted_size":0,"failed":[],"trashed":[]})");
}

// Dot-dot is resolved by text for the checks, but only an item that the path
// as received also names on disk is removed: "file/.." names nothing, and
// "link/.." lies above the link's target, not at the link's own folder.
TEST(DeleteFiles, DotDotThatTheSystemResolvesElsewhereRemovesNothing) {
    TempDir tmp;
    test::write_file(tmp / "keep" / "notes.txt", 10);
    test::write_file(tmp / "keep" / "other.txt", 10);
    test::write_file(tmp / "elsewhere" / "e.txt", 10);
    fs::create_directory_symlink(tmp / "elsewhere", tmp / "keep" / "link");
    test::write_file(tmp / "gone" / "sub" / "x", 10);

    // By text these name keep, keep, keep/link and gone; on disk notes.txt/.. finds nothing since
    // notes.txt is no folder, link/.. is the fixture top above elsewhere, and link/. is elsewhere
    // rather than the link, so only gone/sub/.. matches.
    auto answer =
        delete_ok({(tmp / "keep" / "notes.txt").string() + "/..", (tmp / "keep" / "link").string() + "/..",
                   (tmp / "keep" / "link").string() + "/.", (tmp / "gone" / "sub").string() + "/.."});
    EXPECT_EQ(answer["deleted_count"], 1);
    EXPECT_TRUE(answer["failed"].empty());
    EXPECT_TRUE(fs::exists(tmp / "keep" / "other.txt"));
    EXPECT_TRUE(fs::is_symlink(tmp / "keep" / "link"));
    EXPECT_TRUE(fs::exists(tmp / "elsewhere" / "e.txt"));
    EXPECT_FALSE(fs::exists(tmp / "gone"));  // where text and system agree
}

// A folder whose path is longer than PATH_MAX, made relative to descriptors
// (every call that takes the whole path stops at that limit).
struct LongFolder {
    // Full path text, longer than PATH_MAX once built.
    std::string path;
    // Open descriptor of the deepest folder, for calls made relative to it.
    UniqueFd fd;
};

// Adds one 200-character level at a time with mkdirat and openat, each relative to the folder
// above, so no call is handed the whole path, and stops once the text exceeds PATH_MAX; with
// PATH_MAX at 4096, as on Linux, and a 30-character top, 21 levels give 30 + 21 × 201 = 4251
// characters.
LongFolder make_long_folder(const fs::path& top) {
    fs::create_directories(top);
    LongFolder deep{top.string(), UniqueFd(::open(top.c_str(), O_RDONLY | O_DIRECTORY))};
    const std::string name(200, 'd');
    while (deep.path.size() <= PATH_MAX) {
        // EXPECT rather than ASSERT, as GoogleTest's ASSERT macros need a function returning void.
        EXPECT_EQ(::mkdirat(deep.fd.get(), name.c_str(), 0755), 0) << std::strerror(errno);
        deep.fd = UniqueFd(::openat(deep.fd.get(), name.c_str(), O_RDONLY | O_DIRECTORY));
        deep.path += "/" + name;
    }
    return deep;
}

// Creates or truncates name in the folder dir and fills it with size bytes; the ASSERTs return
// early from this void helper on failure.
void write_at(int dir, const char* name, size_t size) {
    UniqueFd fd(::openat(dir, name, O_CREAT | O_WRONLY | O_TRUNC, 0644));
    ASSERT_TRUE(fd) << std::strerror(errno);
    std::string bytes(size, 'x');
    ASSERT_EQ(::write(fd.get(), bytes.data(), bytes.size()), static_cast<ssize_t>(size));
}

// Looks name up in dir without following a final link, so a link counts as present even when it
// dangles.
bool exists_at(int dir, const char* name) {
    struct stat st;
    return ::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
}

TEST(DeleteFiles, PathsLongerThanPathMaxAreRemovedAndMeasured) {
    TempDir tmp;
    auto deep = make_long_folder(tmp / "long");
    write_at(deep.fd.get(), "big.bin", 300);
    write_at(deep.fd.get(), "via-link.bin", 5);
    write_at(deep.fd.get(), "not-a-folder.bin", 7);
    ASSERT_EQ(::mkdirat(deep.fd.get(), "sub", 0755), 0);
    UniqueFd sub(::openat(deep.fd.get(), "sub", O_RDONLY | O_DIRECTORY));
    write_at(sub.get(), "a.bin", 40);
    fs::create_directory_symlink(tmp / "long", tmp / "alias");
    // Swaps the tmp/long prefix for tmp/alias, a link to it, so the same deep folder is reached
    // through a linked top folder.
    const std::string via_link = (tmp / "alias").string() + deep.path.substr((tmp / "long").string().size());

    // A file, a folder with a trailing slash, a file reached through the link, and a file with a
    // trailing slash, which names nothing.
    auto answer = delete_ok({deep.path + "/big.bin", deep.path + "/sub/", via_link + "/via-link.bin",
                             deep.path + "/not-a-folder.bin/"});
    EXPECT_EQ(answer["deleted_count"], 3);
    // 345 is 300 + 40 + 5; the 7 bytes of not-a-folder.bin are not counted.
    EXPECT_EQ(answer["deleted_size"], 345);
    EXPECT_TRUE(answer["failed"].empty()) << answer.dump();
    EXPECT_FALSE(exists_at(deep.fd.get(), "big.bin"));
    EXPECT_FALSE(exists_at(deep.fd.get(), "sub"));
    EXPECT_FALSE(exists_at(deep.fd.get(), "via-link.bin"));
    EXPECT_TRUE(exists_at(deep.fd.get(), "not-a-folder.bin"));
    EXPECT_TRUE(fs::is_symlink(tmp / "alias"));

    // The fixture folder's own clean-up stops at the length limit too.
    UniqueFd top(::open(tmp.path().c_str(), O_RDONLY | O_DIRECTORY));
    // remove_entry_at works relative to the top descriptor and is expected to return 0 once the
    // tree is gone.
    EXPECT_EQ(platform::remove_entry_at(top.get(), "long"), 0);
}

// The scans list a name that is not valid UTF-8 with U+FFFD for each bad
// byte; the file that such a text names (if any) is another one.
TEST(DeleteFiles, NamesReadWithReplacementCharactersAreReportedAndNeverMatched) {
    TempDir tmp;
    // The three-byte UTF-8 form of U+FFFD.
    const std::string fffd = "\xEF\xBF\xBD";
    // Each name exists twice: once with a raw 0xFF byte, which is not valid UTF-8, and once with
    // the replacement character written literally.
    test::write_file(tmp / "big\xff.bin", 150);
    test::write_file(tmp / ("big" + fffd + ".bin"), 8);
    test::write_file(tmp / "dir\xff" / "inner.txt", 10);
    test::write_file(tmp / ("dir" + fffd) / "inner.txt", 10);
    test::write_file(tmp / "plain.txt", 3);
    // The texts a scan would list for the bad names, plus one that names nothing; the first three
    // also match real files holding the replacement character.
    const std::vector<std::string> listed = {
        (tmp / ("big" + fffd + ".bin")).string(),
        (tmp / ("dir" + fffd)).string(),
        (tmp / ("dir" + fffd) / "inner.txt").string(),
        (tmp / ("gone" + fffd)).string(),
    };
    std::vector<std::string> request = listed;
    // A plain name in the same request shows that the rest still goes ahead.
    request.push_back((tmp / "plain.txt").string());

    auto answer = delete_ok(request);
    EXPECT_EQ(answer["deleted_count"], 1);
    EXPECT_EQ(answer["deleted_size"], 3);
    Json failed = Json::array();
    // Every listed text is refused with the same message in request order, the missing one
    // included, unlike an ordinary missing path, which is passed over silently.
    for (const auto& path : listed)
        failed.push_back(path +
                         ": the name holds characters that could not be read exactly, so it is not removed");
    EXPECT_EQ(answer["failed"], failed);
    // Neither the file with the raw byte nor the one the text literally names is touched.
    EXPECT_EQ(fs::file_size(tmp / "big\xff.bin"), 150u);
    EXPECT_EQ(fs::file_size(tmp / ("big" + fffd + ".bin")), 8u);
    EXPECT_TRUE(fs::exists(tmp / "dir\xff" / "inner.txt"));
    EXPECT_TRUE(fs::exists(tmp / ("dir" + fffd) / "inner.txt"));
    EXPECT_FALSE(fs::exists(tmp / "plain.txt"));
}

// A trailing slash asks for a folder: on anything else the system finds
// nothing (ENOTDIR), and neither does delete_files.
TEST(DeleteFiles, TrailingSlashOnSomethingOtherThanAFolderNamesNothing) {
    TempDir tmp;
    test::write_file(tmp / "file.bin", 20);
    fs::create_symlink(tmp / "file.bin", tmp / "file-link");
    // A doubled slash, and a slash after a link to a file, name nothing as well.
    for (const auto& suffix : {"file.bin/", "file.bin//", "file-link/"}) {
        auto answer = delete_ok({(tmp / suffix).string()});
        EXPECT_EQ(answer.dump(), R"({"deleted_count":0,"deleted_size":0,"failed":[],"trashed":[]})")
            << suffix;
    }
    EXPECT_EQ(fs::file_size(tmp / "file.bin"), 20u);
    EXPECT_TRUE(fs::is_symlink(tmp / "file-link"));
}

// A folder mounted at the selected path itself (another file system, or a
// bind mount of this one) belongs elsewhere: it is reported and not emptied.
TEST(DeleteFiles, MountPointSelectedItselfIsReportedAndNotEmptied) {
    if (!test::running_as_root()) GTEST_SKIP() << "mounting needs root";
    TempDir tmp;
    test::write_file(tmp / "source" / "sub" / "keep.bin", 10);
    test::write_file(tmp / "plain.bin", 4);
    fs::create_directories(tmp / "bound");
    fs::create_directories(tmp / "tmpfs");
    // Bind mount of source at bound: the same file system, seen at another place.
    if (::mount((tmp / "source").c_str(), (tmp / "bound").c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "cannot bind-mount here: " << std::strerror(errno);
    // A 1 MB tmpfs is another file system; if it cannot be mounted, the bind mount is undone
    // before the skip so nothing stays mounted in the fixture.
    if (::mount("pelmora-test", (tmp / "tmpfs").c_str(), "tmpfs", 0, "size=1m") != 0) {
        ::umount((tmp / "bound").c_str());
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    }
    test::write_file(tmp / "tmpfs" / "other-fs.bin", 10);

    const auto bound = (tmp / "bound").string();
    // bound is named without and tmpfs with a trailing slash; both forms are refused.
    const auto tmpfs = (tmp / "tmpfs").string() + "/";
    auto answer = delete_ok({bound, tmpfs, (tmp / "plain.bin").string()});
    // Checked before the unmount, after which the tmpfs file would no longer be visible at that
    // path.
    bool tmpfs_kept = fs::exists(tmp / "tmpfs" / "other-fs.bin");
    ::umount((tmp / "bound").c_str());
    ::umount((tmp / "tmpfs").c_str());
    EXPECT_EQ(answer["deleted_count"], 1);
    EXPECT_EQ(answer["deleted_size"], 4);
    // Each mount point gets the EBUSY message (error 16 on Linux), and plain.bin alone is counted.
    EXPECT_EQ(answer["failed"], Json::array({bound + ": Device or resource busy (os error 16)",
                                             tmpfs + ": Device or resource busy (os error 16)"}));
    // The bind mount's source is not emptied through it.
    EXPECT_TRUE(fs::exists(tmp / "source" / "sub" / "keep.bin"));
    EXPECT_TRUE(tmpfs_kept);
}

TEST(DeleteFiles, RotatedLogsOnlyForTheProgramsLogFolder) {
    TempDir tmp;
    ScopedEnv home("HOME", tmp.path().string());
    // Library/Logs/Pelmora under HOME is taken as the program's log folder.
    auto logs = tmp / "Library" / "Logs" / "Pelmora";
    // The files dated today by UTC are the current logs and must survive.
    const std::string today = logging::utc_date(std::chrono::system_clock::now());
    test::write_file(logs / ("pelmora.log." + today), 1000);
    test::write_file(logs / "pelmora.log.2024-01-01", 10);
    test::write_file(logs / "pelmora.log.2024-01-02", 20);
    test::write_file(logs / ("pelmora-debug.log." + today), 30);
    test::write_file(logs / "pelmora-debug.log.2024-01-01", 40);
    test::write_file(logs / "notes.txt", 50);
    // A folder whose name looks like a rotated log.
    fs::create_directories(logs / "pelmora.log.folder");

    // The folder is asked for without and then with a trailing slash; both forms give up rotated
    // files only.
    for (const auto& requested : {logs.string(), logs.string() + "/"}) {
        // A fresh rotated file each round, so the second round has something to remove.
        test::write_file(logs / "pelmora.log.2024-01-03", 5);
        auto answer = delete_ok({requested});
        EXPECT_TRUE(answer["failed"].empty()) << requested;
        if (requested == logs.string()) {
            // First round: pelmora.log.2024-01-01, -02 and -03, 10 + 20 + 5 = 35 bytes; the
            // rotated debug log is kept.
            EXPECT_EQ(answer["deleted_count"], 3);
            EXPECT_EQ(answer["deleted_size"], 35);
        } else {
            // Second round: only the rewritten -03, 5 bytes.
            EXPECT_EQ(answer["deleted_count"], 1);
            EXPECT_EQ(answer["deleted_size"], 5);
        }
    }
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(logs)) left.insert(e.path().filename().string());
    // The current logs, the rotated debug log, notes.txt and the look-alike folder are all that
    // remain.
    EXPECT_EQ(left,
              (std::set<std::string>{"pelmora.log." + today, "pelmora-debug.log." + today,
                                     "pelmora-debug.log.2024-01-01", "notes.txt", "pelmora.log.folder"}));
}

TEST(DeleteFiles, DockerPathsRunThePruneSequenceOnce) {
    TempDir tmp;
    FakeTools tools;
    // The fake docker only prints a reclaimed-space line; tools.calls reports the arguments it was
    // run with.
    tools.add("docker", "echo \"Total reclaimed space: 0B\"");
    ScopedEnv path("PATH", tools.path_env());
    test::write_file(tmp / "file", 9);

    auto answer = delete_ok(
        {"docker:dangling_images", (tmp / "file").string(), "docker:containers", "docker:buildcache"});
    // Four items counted: three Docker items and the file; the 9 bytes are the file's alone.
    EXPECT_EQ(answer.dump(), R"({"deleted_count":4,"deleted_size":9,"failed":[],"trashed":[]})");
    // However many docker: items are asked for, each prune runs once, in this order.
    EXPECT_EQ(tools.calls("docker"),
              (std::vector<std::string>{"container prune -f", "image prune -af", "builder prune -af"}));
}

TEST(DeleteFiles, DockerPathsCountEvenWithoutDocker) {
    TempDir empty_path;
    // PATH holds only an empty folder, so no docker can be found; the items still count and no
    // failure is reported.
    ScopedEnv path("PATH", empty_path.path().string());
    auto answer = delete_ok({"docker:containers", "docker:buildcache"});
    EXPECT_EQ(answer.dump(), R"({"deleted_count":2,"deleted_size":0,"failed":[],"trashed":[]})");
}

TEST(DeleteFiles, RemovalTheSystemRefusesIsReportedAndTheRestGoesOn) {
    // As root every removal is allowed, so the request runs as nobody there.
    TempDir tmp;
    // Opened to everyone so that nobody can reach the folders below.
    test::open_to_everyone(tmp.path());
    auto home = tmp / "home";
    fs::create_directories(home);
    test::give_to_nobody(home);
    // A read-only folder: its file cannot be unlinked.
    test::write_file(tmp / "locked" / "file.bin", 10);
    // A writable folder holding a read-only one: removed in part, failed as a whole.
    test::write_file(tmp / "mixed" / "loose.bin", 30);
    test::write_file(tmp / "mixed" / "stuck" / "inner.bin", 40);
    test::give_to_nobody(tmp / "mixed");
    // A file of nobody's in a writable folder: removed.
    test::write_file(home / "ok.bin", 20);
    // Given to nobody again after ok.bin is written, so ok.bin is nobody's too.
    test::give_to_nobody(home);
    fs::permissions(tmp / "locked", fs::perms::owner_write, fs::perm_options::remove);
    fs::permissions(tmp / "mixed" / "stuck", fs::perms::owner_write, fs::perm_options::remove);

    const auto locked = (tmp / "locked" / "file.bin").string();
    const auto mixed = (tmp / "mixed").string();
    Json request = {{"paths", {locked, mixed, (home / "ok.bin").string()}}};
    // Runs the command as nobody with HOME at the home folder; the request is the JSON object with
    // the paths list.
    auto run =
        test::run_pelmora_unprivileged({"call", "delete_files", request.dump()}, {{"HOME", home.string()}});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    auto answer = Json::parse(run.out);
    // Only ok.bin counts, 20 bytes; each refusal carries EACCES (error 13) with its path.
    EXPECT_EQ(answer["deleted_count"], 1);
    EXPECT_EQ(answer["deleted_size"], 20);
    EXPECT_EQ(answer["failed"], Json::array({locked + ": Permission denied (os error 13)",
                                             mixed + ": Permission denied (os error 13)"}));
    EXPECT_TRUE(fs::exists(locked));
    EXPECT_TRUE(fs::exists(tmp / "mixed" / "stuck" / "inner.bin"));
    // mixed is reported as failed even though loose.bin in it was removed.
    EXPECT_FALSE(fs::exists(tmp / "mixed" / "loose.bin"));
    EXPECT_FALSE(fs::exists(home / "ok.bin"));
}

}  // namespace
}  // namespace pelmora::cleanup
