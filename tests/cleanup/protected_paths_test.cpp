// Refusals of delete_files: whatever the input, a refused request removes
// nothing at all. Every case keeps a sentinel file (and a fake docker) and
// checks both afterwards.
#include "cleanup/protected_paths.hpp"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>

#include "cleanup/deletion.hpp"
#include "junk/catalogue.hpp"
#include "support/binary_as_nobody.hpp"
#include "support/fixtures.hpp"
#include "support/run_as_user.hpp"

namespace pelmora::cleanup {
namespace {

using test::FakeTools;
using test::ScopedEnv;
using test::TempDir;
using test::fs::path;

// The full error is the prefix followed by the path exactly as it was given, not its normalised
// form, as the cases below with "//" and ".." show.
const std::string kSystem = "Cannot delete protected system path: ";
const std::string kHome = "Cannot delete user home directory: ";

// Each component is applied in turn and ".." at the root stays at the root:
// "/Users/ann/../../System" keeps Users, keeps ann, drops ann, drops Users, keeps System, giving
// "/System". Trailing slashes go, except for "/" itself; relative and empty input give nullopt.
TEST(NormaliseAbsolute, ResolvesDotsCollapsesSlashesAndTrims) {
    struct Case {
        const char* in;
        std::optional<std::string> out;
    } cases[] = {
        {"/", "/"},
        {"//", "/"},
        {"///", "/"},
        {"/System/", "/System"},
        {"/Users//ann///", "/Users/ann"},
        {"/Users/ann/../../System", "/System"},
        {"/a/./b/../c", "/a/c"},
        {"/../..", "/"},
        {"/a/b/..", "/a"},
        {"relative/path", std::nullopt},
        {"./x", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(normalise_absolute(c.in), c.out) << c.in;
}

// With no homes listed, "/Users/ann" and "/home/ann" are still refused as homes because they sit
// directly in a folder of homes. Relative and empty paths count as system paths rather than
// passing, and matching is case-sensitive, so "/system" passes.
TEST(ProtectedPathRefusal, TableOfPaths) {
    const std::vector<std::string> no_homes;
    struct Case {
        const char* path;
        std::optional<Refusal> refusal;
    } cases[] = {
        {"/", Refusal::SystemPath},
        {"//", Refusal::SystemPath},
        {"/System/", Refusal::SystemPath},
        {"/Library", Refusal::SystemPath},
        {"/Users", Refusal::SystemPath},
        {"/Users/", Refusal::SystemPath},
        {"/Users/ann", Refusal::HomeFolder},
        {"/Users/ann/", Refusal::HomeFolder},
        {"/Users/ann/../../System", Refusal::SystemPath},
        {"/Users/ann/Documents/old.zip", std::nullopt},
        {"/Library/Caches", std::nullopt},
        {"/system", std::nullopt},  // compared case-sensitively
        {"/tmp", Refusal::SystemPath},
        {"/tmp/", Refusal::SystemPath},
        {"/var/../etc", Refusal::SystemPath},
        // Linux system folders.
        {"/home", Refusal::SystemPath},
        {"/home/", Refusal::SystemPath},
        {"/root", Refusal::SystemPath},
        {"/boot", Refusal::SystemPath},
        {"/dev", Refusal::SystemPath},
        {"/proc", Refusal::SystemPath},
        {"/sys", Refusal::SystemPath},
        {"/run", Refusal::SystemPath},
        {"/lib", Refusal::SystemPath},
        {"/lib32", Refusal::SystemPath},
        {"/lib64", Refusal::SystemPath},
        {"/libx32", Refusal::SystemPath},
        {"/srv", Refusal::SystemPath},
        {"/media", Refusal::SystemPath},
        {"/mnt", Refusal::SystemPath},
        {"/snap", Refusal::SystemPath},
        {"/nix", Refusal::SystemPath},
        {"/home/ann", Refusal::HomeFolder},
        {"/home//ann/", Refusal::HomeFolder},
        {"/home/ann/Downloads/x.iso", std::nullopt},
        {"/media/ann/usb/old", std::nullopt},
        // Only absolute paths are accepted.
        {"relative/file", Refusal::SystemPath},
        {"", Refusal::SystemPath},
    };
    for (const auto& c : cases) EXPECT_EQ(protected_path_refusal(c.path, no_homes), c.refusal) << c.path;
}

// Linux keeps no one, root included, from removing its own system trees:
// everything inside them is refused, apart from the users' places there.
TEST(ProtectedPathRefusal, SystemTreesAreRefusedWholeAndUsersPlacesStayOpen) {
    // A home placed inside /var/tmp shows that the home check still applies in a users' place
    // within a system tree.
    const std::vector<std::string> homes = {"/var/tmp/svc-home"};
    const char* refused[] = {
        "/usr/lib",        "/usr/local",       "/usr/local/bin/tool",
        "/etc/ssl",        "/etc/ssl/",        "/boot/vmlinuz",
        "/bin/sh",         "/sbin/init",       "/lib/modules",
        "/lib64/ld.so",    "/libexec/x",       "/libx32",
        "/opt/app/cache",  "/srv/data/old",    "/var/lib/dpkg",
        "/var/log/syslog", "/var/cache/apt",   "/var/tmp",
        "/var/crash",      "/var/tmp/../lib",  "/proc/self/fd",
        "/sys/kernel",     "/dev/sda",         "/dev/shm/x",
        "/run/user",       "/run/user/1000/x", "/run/media",
        "/snap/core/1",    "/usr/../usr/x",
    };
    // Paths are normalised first, so "/var/tmp/../lib" and "/usr/../usr/x" are judged as /var/lib
    // and /usr/x.
    for (const auto* path : refused)
        EXPECT_EQ(protected_path_refusal(path, homes), Refusal::SystemPath) << path;
    // Names are compared by whole components: "/usrx", "/etcetera" and "/srv2/x" share only a text
    // prefix with a system folder and pass.
    const char* open[] = {
        "/var/tmp/build",
        "/var/tmp/a/b",
        "/var/crash/app.crash",
        "/run/media/ann/USB/old.iso",
        "/home/ann/.cache",
        "/tmp/x",
        "/mnt/backup/old",
        "/media/ann/usb/x",
        "/root/.cache",
        "/variable/x",
        "/usrx",
        "/etcetera",
        "/optional/x",
        "/srv2/x",
        "/running/x",
        "/snapshots/x",
        "/devices/x",
        "/boots/x",
    };
    for (const auto* path : open) EXPECT_EQ(protected_path_refusal(path, homes), std::nullopt) << path;
    // A home in a users' place inside a system tree is still a home.
    EXPECT_EQ(protected_path_refusal("/var/tmp/svc-home", homes), Refusal::HomeFolder);
    // Only the home and the folders holding it are refused; what lies inside the home stays
    // removable.
    EXPECT_EQ(protected_path_refusal("/var/tmp/svc-home/cache", homes), std::nullopt);
}

// Every place the junk catalogue offers outside the home must stay removable.
TEST(ProtectedPathRefusal, TheJunkCataloguesSystemPlacesAreNotRefused) {
    const std::vector<std::string> no_homes;
    for (const auto& entry : junk::catalogue()) {
        for (const auto& location : entry.locations) {
            if (location.base != junk::Base::System) continue;
            // The location suffix is used as a path from the root, so every System location must
            // be absolute; a relative one would be refused as a system path and fail here.
            const std::string item = std::string(location.suffix) + "/report.crash";
            EXPECT_EQ(protected_path_refusal(item, no_homes), std::nullopt) << entry.id << ": " << item;
        }
    }
}

TEST(ProtectedPathRefusal, RunningUsersHomeAndTheFoldersHoldingIt) {
    const std::vector<std::string> homes = {"/data/people/ann"};
    EXPECT_EQ(protected_path_refusal("/data/people/ann", homes), Refusal::HomeFolder);
    EXPECT_EQ(protected_path_refusal("/data/people/ann/", homes), Refusal::HomeFolder);
    // Each folder holding a listed home is refused as a home too, since removing it would take the
    // home with it.
    EXPECT_EQ(protected_path_refusal("/data/people", homes), Refusal::HomeFolder);
    EXPECT_EQ(protected_path_refusal("/data", homes), Refusal::HomeFolder);
    EXPECT_EQ(protected_path_refusal("/data/people/ann/.cache", homes), std::nullopt);
    // Comparison is by whole components, so "anna" does not match "ann" and "/data/peop" does not
    // hold the home.
    EXPECT_EQ(protected_path_refusal("/data/people/anna", homes), std::nullopt);
    EXPECT_EQ(protected_path_refusal("/data/peop", homes), std::nullopt);
}

// A fixture with a sentinel file that no refused request may touch, and a
// fake docker that must never be called by one.
class RefusedRequest : public ::testing::Test {
protected:
    void SetUp() override {
        sentinel_ = tmp_ / "keep" / "sentinel.txt";
        // A 10-byte file outside every protected path; a refusal that still removed part of the
        // request would take it away.
        test::write_file(sentinel_, 10);
        // The fake docker succeeds and records each call, so a refused request that reached a
        // docker step shows up in calls("docker").
        tools_.add("docker", "exit 0");
    }

    // As root the request runs as nobody: were a refusal of a system path
    // ever lost, the removal it let through could not touch the system.
    void expect_refused(const std::vector<std::string>& paths, const std::string& error) {
        // PATH points at the fake tools only, so any docker command the request runs goes to the
        // fake.
        ScopedEnv path_env("PATH", tools_.path_env());
        auto request = [&]() -> std::string {
            auto reply = delete_files_command(paths);
            return reply ? "answered: " + reply->dump() : reply.error();
        };
        std::string answer;
        if (test::running_as_root()) {
            // The temporary folders are opened to everyone so the nobody account can still reach
            // the sentinel and the fake docker.
            test::open_to_everyone(tmp_.path());
            test::open_to_everyone(tools_.dir());
            auto out = test::run_body_as_nobody(request);
            ASSERT_TRUE(out.has_value()) << "could not drop privileges";
            answer = *out;
        } else {
            answer = request();
        }
        EXPECT_EQ(answer, error);
        EXPECT_TRUE(test::fs::exists(sentinel_)) << error;
        // All three checks must hold: the exact refusal, the sentinel still there, and no docker
        // call.
        EXPECT_TRUE(tools_.calls("docker").empty()) << error;
    }

    TempDir tmp_;
    path sentinel_;
    FakeTools tools_;
};

TEST_F(RefusedRequest, ProtectedPathsAnywhereInTheRequestRemoveNothing) {
    struct Case {
        const char* path;
        std::string error;
    } cases[] = {
        {"/", kSystem + "/"},
        {"//", kSystem + "//"},
        {"/System/", kSystem + "/System/"},
        {"/Users", kSystem + "/Users"},
        {"/Users/", kSystem + "/Users/"},
        {"/Users/ann/", kHome + "/Users/ann/"},
        {"/Users/ann/../../System", kSystem + "/Users/ann/../../System"},
        {"/tmp", kSystem + "/tmp"},
        {"/home", kSystem + "/home"},
        {"/root/", kSystem + "/root/"},
        {"/boot", kSystem + "/boot"},
        {"/nix", kSystem + "/nix"},
        {"/home/ann", kHome + "/home/ann"},
        {"tmp/relative", kSystem + "tmp/relative"},
    };
    const std::string sentinel = sentinel_.string();
    for (const auto& c : cases) {
        // Each protected path is placed after, before and next to a docker item, so the whole
        // request must be checked before any item is removed or any docker step is run.
        expect_refused({sentinel, c.path}, c.error);
        expect_refused({c.path, sentinel}, c.error);
        expect_refused({"docker:containers", sentinel, c.path}, c.error);
    }
}

TEST_F(RefusedRequest, FirstOffendingPathInRequestOrderDecides) {
    // The home comes first here, so its error is returned even though /tmp is also refused.
    expect_refused({sentinel_.string(), "/home/ann", "/tmp"}, kHome + "/home/ann");
    expect_refused({"/tmp", "/home/ann"}, kSystem + "/tmp");
}

TEST_F(RefusedRequest, LinkToRootInAParentFolderIsResolvedBeforeTheCheck) {
    test::fs::create_directories(tmp_ / "ann");
    test::fs::create_directory_symlink("/", tmp_ / "ann" / "link-to-root");
    auto via_link = (tmp_ / "ann" / "link-to-root" / "etc").string();
    // The check sees the resolved "/etc" while the error echoes the path as given; the link itself
    // is left in place.
    expect_refused({sentinel_.string(), via_link}, kSystem + via_link);
    auto home_via_link = (tmp_ / "ann" / "link-to-root" / "home" / "ann").string();
    expect_refused({sentinel_.string(), home_via_link}, kHome + home_via_link);
    EXPECT_TRUE(test::fs::is_symlink(tmp_ / "ann" / "link-to-root"));
}

TEST_F(RefusedRequest, RunningUsersOwnHomeWhateverItsPath) {
    auto home = tmp_ / "people" / "ann";
    test::write_file(home / "file.txt", 5);
    // HOME names a folder outside /home and /Users, so the refusal comes from the running user's
    // home alone; its parent "people" and "home/sub/.." resolve to the same protection.
    ScopedEnv home_env("HOME", home.string());
    expect_refused({sentinel_.string(), home.string()}, kHome + home.string());
    expect_refused({sentinel_.string(), home.string() + "/"}, kHome + home.string() + "/");
    expect_refused({(tmp_ / "people").string()}, kHome + (tmp_ / "people").string());
    auto dotted = (home / "sub" / "..").string();
    expect_refused({sentinel_.string(), dotted}, kHome + dotted);
    EXPECT_TRUE(test::fs::exists(home / "file.txt"));
}

// Runs delete_files once per request in a child whose account database is
// `passwd` (bound over /etc/passwd in a mount namespace of its own) and
// answers one line per request: the answer, or "error: " and the error.
std::optional<std::string> delete_with_accounts(const path& passwd,
                                                const std::vector<std::vector<std::string>>& requests) {
    // The body runs as root in a child process. It unshares the mount namespace, marks "/"
    // recursively private so the bind mount cannot spread to the rest of the system, then binds
    // the given file over /etc/passwd; any failure answers "skip: " and the errno text, which the
    // caller turns into a skipped test.
    return test::run_as_user(0, [&]() -> std::string {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(passwd.c_str(), "/etc/passwd", nullptr, MS_BIND, nullptr) != 0)
            return std::string("skip: ") + std::strerror(errno);
        std::string out;
        for (const auto& request : requests) {
            auto reply = delete_files_command(request);
            // One line per request, so the caller can compare the whole run against a single
            // expected string.
            out += (reply ? reply->dump() : "error: " + reply.error()) + "\n";
        }
        return out;
    });
}

// Service accounts keep their homes outside /home; every home of the
// account database that exists is refused, and so is each folder holding one.
TEST(AccountHomes, EveryExistingHomeOfTheDatabaseIsRefused) {
    if (!test::running_as_root()) GTEST_SKIP() << "replacing the account database needs root";
    TempDir tmp;
    test::write_file(tmp / "srv" / "app" / "data" / "cache.bin", 5);
    test::fs::create_directories(tmp / "real-www");
    test::fs::create_directory_symlink(tmp / "real-www", tmp / "www");
    test::write_file(tmp / "gone", 3);  // the home below it cannot exist
    // svc's home exists, web's home is a link to real-www, and old's home lies below a regular
    // file, so it cannot exist.
    test::write_text(tmp / "passwd",
                     "svc:x:990:990::" + (tmp / "srv" / "app" / "data").string() + ":/usr/sbin/nologin\n" +
                         "web:x:991:991::" + (tmp / "www").string() + ":/usr/sbin/nologin\n" +
                         "old:x:992:992::" + (tmp / "gone" / "home").string() + ":/usr/sbin/nologin\n");
    // real-www is refused even though the database names only the link to it, so homes are
    // compared after resolving links; srv is refused for holding svc's home.
    const std::vector<std::string> refused = {
        (tmp / "srv" / "app" / "data").string(),
        (tmp / "srv" / "app" / "data").string() + "/",
        (tmp / "srv").string(),
        (tmp / "www").string(),
        (tmp / "real-www").string(),
    };
    // A file inside a home may be removed, and "gone" is allowed because old's home does not
    // exist.
    const std::vector<std::string> removed = {
        (tmp / "srv" / "app" / "data" / "cache.bin").string(),
        (tmp / "gone").string(),
    };
    std::vector<std::vector<std::string>> requests;
    for (const auto& p : refused) requests.push_back({p});
    for (const auto& p : removed) requests.push_back({p});

    auto out = delete_with_accounts(tmp / "passwd", requests);
    ASSERT_TRUE(out.has_value());
    if (out->starts_with("skip: ")) GTEST_SKIP() << "no mount namespace here: " << *out;
    std::string expected;
    for (const auto& p : refused) expected += "error: " + kHome + p + "\n";
    // deleted_size matches the bytes written: 5 for cache.bin and 3 for gone.
    expected += R"({"deleted_count":1,"deleted_size":5,"failed":[],"trashed":[]})"
                "\n";
    expected += R"({"deleted_count":1,"deleted_size":3,"failed":[],"trashed":[]})"
                "\n";
    EXPECT_EQ(*out, expected);
    EXPECT_FALSE(test::fs::exists(tmp / "srv" / "app" / "data" / "cache.bin"));
    EXPECT_TRUE(test::fs::exists(tmp / "srv" / "app" / "data"));
    EXPECT_TRUE(test::fs::exists(tmp / "real-www"));
}

}  // namespace
}  // namespace pelmora::cleanup
