#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "base/reply.hpp"
#include "support/binary_as_nobody.hpp"
#include "support/fixtures.hpp"

namespace pelmora::test {
namespace {

using Env = std::map<std::string, std::optional<std::string>>;

// A home with junk, one pair of identical files (one under a name that CSV
// must quote) and a large video.
struct FixtureHome {
    TempDir home;
    TempDir state;  // the log, kept out of the measured home
    FakeTools tools;
    FixtureHome() {
        write_file(home / ".cache/thumbnails/t.png", 3000);
        write_file(home / "Downloads/photo.jpg", 2'000'000, 'p');
        write_file(home / "Pictures/copy,of \"photo\".jpg", 2'000'000, 'p');
        write_file(home / "Videos/movie.mkv", 3'000'000, 'm');
        write_file(home / "Documents/notes.txt", 500);
        tools.add("docker", "exit 1");  // no Docker here, whatever the machine has
    }
    std::string at(const std::string& rel) const { return (home / rel).string(); }
    Env env() const {
        return {{"HOME", home.path().string()},
                {"PATH", tools.path_env()},
                {"XDG_STATE_HOME", state.path().string()},
                {"NO_COLOR", std::nullopt}};
    }
    RunResult run(std::vector<std::string> args, const fs::path& cwd = {}) const {
        return run_pelmora(args, env(), cwd);
    }
};

// `usage` remembers each run for the next to compare with, which `call` was
// not asked to: its comparison fields are left out.
void drop_comparison(Json& record) {
    if (!record.is_object()) return;
    record.erase("previous_size");
    record.erase("previous_scan_time");
    if (record.contains("children"))
        for (Json& child : record["children"]) drop_comparison(child);
}

// Groups' copies in path order: the order of equal access times may differ
// between two runs that both read the files. Disks' used and free space move
// while other programs write.
Json comparable(Json answer) {
    drop_comparison(answer);
    if (answer.is_array())
        for (Json& disk : answer)
            if (disk.is_object() && disk.contains("used_space"))
                for (const char* moving : {"available_space", "used_space", "usage_percent"})
                    disk.erase(moving);
    if (answer.is_object() && answer.contains("groups")) {
        for (Json& group : answer["groups"]) {
            std::vector<Json> files(group["files"].begin(), group["files"].end());
            std::ranges::sort(files, {}, [](const Json& f) { return f["path"].get<std::string>(); });
            group["files"] = files;
            group.erase("preview_name");
        }
        // How the answer was reached: a store warmed by the run before reads fewer files.
        answer.erase("files_read");
        answer.erase("files_from_store");
    }
    return answer;
}

TEST(Subcommands, TextJsonAndCsvFrontTheirCommand) {
    FixtureHome fx;
    struct Case {
        std::vector<std::string> args;
        std::string command;
        Json command_args;
        std::string text;  // in the text output
        std::string csv;   // in the CSV output ("" where there is none)
    };
    const std::string copy_csv = "\"" + fx.at("Pictures/copy,of \"\"photo\"\".jpg") + "\"";
    std::vector<Case> cases{
        {{"junk"}, "scan_junk_files", Json::object(), "3.00 KB      1      1  safe\n", "user_cache"},
        {{"dupes"},
         "scan_duplicate_files",
         Json::object(),
         "1 group, 2 files, 2.00 MB reclaimable",
         copy_csv + ",\"copy,of \"\"photo\"\".jpg\","},
        {{"dupes", "--no-cache"},
         "scan_duplicate_files",
         {{"rememberFingerprints", false}},
         "1 group, 2 files, 2.00 MB reclaimable",
         ""},
        {{"dupes", fx.at("Pictures"), fx.at("Videos"), "--min-size", "2M"},
         "scan_duplicate_files",
         {{"roots", {fx.at("Pictures"), fx.at("Videos")}}, {"minSizeBytes", 2'000'000}},
         "No duplicate files found.",
         "group_id,hash,size,path,name,created\r\n"},
        {{"large", "--min-size", "2M"},
         "scan_large_files",
         {{"minSizeBytes", 2'000'000}},
         "3 files, 7.00 MB in total",
         fx.at("Videos/movie.mkv") + ",movie.mkv,3000000,"},
        {{"large", fx.at("Videos"), "--min-size", "1.5M"},
         "scan_large_files",
         {{"roots", {fx.at("Videos")}}, {"minSizeBytes", 1'500'000}},
         "3.00 MB  ",
         "path,name,size,last_modified,last_accessed,file_type\r\n" + fx.at("Videos/movie.mkv")},
        {{"usage", fx.home.path().string(), "--depth", "2"},
         "disk_usage",
         {{"path", fx.home.path().string()}, {"depth", 2}},
         "3.00 MB      1  " + fx.at("Videos") + "/\n",
         fx.at("Videos/movie.mkv") + ",movie.mkv,3000000,1,false,2\r\n"},
        {{"volumes"},
         "get_disk_info",
         Json::object(),
         "USE%  MOUNTED ON\n",
         "name,mount_point,size,used,available,use_percent\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + (c.args.size() > 1 ? c.args[1] : ""));
        RunResult call = fx.run({"call", c.command, c.command_args.dump()});
        ASSERT_EQ(call.exit_code, 0) << call.err;

        std::vector<std::string> json_args = c.args;
        json_args.push_back("--json");
        RunResult json = fx.run(json_args);
        ASSERT_EQ(json.exit_code, 0) << json.err;
        EXPECT_EQ(comparable(Json::parse(json.out)), comparable(Json::parse(call.out)));

        RunResult text = fx.run(c.args);
        ASSERT_EQ(text.exit_code, 0) << text.err;
        EXPECT_NE(text.out.find(c.text), std::string::npos) << text.out;

        if (!c.csv.empty()) {
            std::vector<std::string> csv_args = c.args;
            csv_args.push_back("--csv");
            RunResult csv = fx.run(csv_args);
            ASSERT_EQ(csv.exit_code, 0) << csv.err;
            EXPECT_NE(csv.out.find(c.csv), std::string::npos) << csv.out;
            EXPECT_TRUE(csv.out.ends_with("\r\n")) << csv.out;
        }
        // Off a terminal standard error stays empty: no log records, no colour.
        for (const RunResult* r : {&json, &text}) EXPECT_EQ(r->err, "");
    }
}

TEST(Subcommands, VerboseCopiesTheLogWithoutColourOffATerminal) {
    FixtureHome fx;
    // A listing that holds still between runs: not disks' free space, nor the
    // home, whose cache folder holds the scan history each run adds to.
    RunResult quiet = fx.run({"usage", fx.at("Pictures")});
    EXPECT_EQ(quiet.err, "");
    RunResult verbose = fx.run({"usage", fx.at("Pictures"), "-v"});
    ASSERT_EQ(verbose.exit_code, 0) << verbose.err;
    EXPECT_NE(verbose.err.find(" INFO "), std::string::npos) << verbose.err;
    EXPECT_EQ(verbose.err.find('\x1b'), std::string::npos) << verbose.err;
    EXPECT_EQ(verbose.out, quiet.out);
}

TEST(Subcommands, AFolderNamedByTheUserIsSearchedEvenWhenHidden) {
    FixtureHome fx;
    write_file(fx.home / ".stash/one.bin", 5000, 's');
    write_file(fx.home / ".stash/deeper/two.bin", 5000, 's');
    write_file(fx.home / ".stash/.inner/three.bin", 5000, 's');  // hidden below it: still left out
    RunResult dupes = fx.run({"dupes", fx.at(".stash"), "--json"});
    ASSERT_EQ(dupes.exit_code, 0) << dupes.err;
    Json answer = Json::parse(dupes.out);
    ASSERT_EQ(answer["total_groups"], 1);
    EXPECT_EQ(answer["groups"][0]["file_count"], 2);
    // The default roots are the user folders, which a hidden folder of the home is not.
    Json defaults = Json::parse(fx.run({"dupes", "--json"}).out);
    for (const Json& group : defaults["groups"])
        for (const Json& file : group["files"])
            EXPECT_EQ(file["path"].get<std::string>().find("/.stash/"), std::string::npos) << file["path"];
}

TEST(Subcommands, UsageErrorsAndMissingFolders) {
    FixtureHome fx;
    struct Case {
        std::vector<std::string> args;
        int exit_code;
        std::string err;
    } cases[] = {
        {{"large", "--min-size", "12Q"}, 2, "invalid size '12Q'"},
        {{"dupes", "--json", "--csv"}, 2, "excludes"},
        {{"large", fx.at("nowhere")}, 1, "Path does not exist: " + fx.at("nowhere")},
        {{"dupes", fx.at("nowhere")}, 1, "Path does not exist: " + fx.at("nowhere")},
        {{"usage", fx.at("nowhere")}, 1, "Path does not exist: " + fx.at("nowhere")},
        {{"clean", "--trash", "--permanent", fx.at("Documents/notes.txt")}, 2, "excludes"},
    };
    for (const Case& c : cases) {
        RunResult r = fx.run(c.args);
        EXPECT_EQ(r.exit_code, c.exit_code) << c.args.front() << ": " << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_TRUE(fs::exists(fx.home / "Documents/notes.txt"));
}

TEST(Clean, RefusesWithoutConfirmationAndProtectedPathsWithIt) {
    FixtureHome fx;
    const std::string notes = fx.at("Documents/notes.txt");
    struct Case {
        std::vector<std::string> args;
        int exit_code;
        std::string err;
    } cases[] = {
        {{"clean", notes}, 2, "add --yes"},
        {{"clean", "--permanent", notes}, 2, "add --yes"},
        {{"clean", "--yes", "/usr"}, 1, "Cannot delete protected system path: /usr"},
        {{"clean", "--yes", "--permanent", notes, fx.home.path().string() + "/"},
         1,
         "Cannot delete user home directory: " + fx.home.path().string()},
    };
    // A system path goes to an account that could not remove it, were its
    // refusal ever lost; the fixture's own paths are safe for root.
    TempDir outsider;
    test::give_to_nobody(outsider.path());
    const Env outsider_env{{"HOME", outsider.path().string()},
                           {"XDG_STATE_HOME", (outsider / "state").string()},
                           {"NO_COLOR", std::nullopt}};
    for (const Case& c : cases) {
        const bool system_path = std::ranges::find(c.args, std::string("/usr")) != c.args.end();
        RunResult r = system_path ? test::run_pelmora_unprivileged(c.args, outsider_env) : fx.run(c.args);
        EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(fs::exists(notes)) << "nothing is removed when the request is refused";
    }
}

TEST(Clean, YesRemovesToTheTrashByDefaultOrForGood) {
    FixtureHome fx;
    RunResult trashed = fx.run({"clean", "--yes", fx.at("Documents/notes.txt")});
    ASSERT_EQ(trashed.exit_code, 0) << trashed.err;
    EXPECT_EQ(trashed.out, "Moved 1 item (500 B) to the Trash.\n");
    EXPECT_FALSE(fs::exists(fx.home / "Documents/notes.txt"));
    EXPECT_TRUE(fs::exists(fx.home / ".local/share/Trash/files/notes.txt"));

    RunResult deleted = fx.run({"clean", "-y", "--permanent", "--json", fx.at("Videos/movie.mkv")});
    ASSERT_EQ(deleted.exit_code, 0) << deleted.err;
    Json answer = Json::parse(deleted.out);
    EXPECT_EQ(answer["deleted_count"], 1);
    EXPECT_EQ(answer["deleted_size"], 3'000'000);
    EXPECT_FALSE(fs::exists(fx.home / "Videos/movie.mkv"));
    EXPECT_FALSE(fs::exists(fx.home / ".local/share/Trash/files/movie.mkv"));
}

// `pelmora clean *` in a folder that holds files named like options: the
// shell hands those names over as options, which must not take effect.
TEST(Clean, AnOptionThatAlsoNamesAFileHereIsRefused) {
    FixtureHome fx;
    const fs::path work = fx.home / "work";
    const std::vector<std::string> names{"--permanent", "-y", "--json", "a", "b"};
    for (const std::string& name : names) write_file(work / name, 10);
    auto refusal = [](const std::string& word) {
        return "pelmora: '" + word + "' is also a file here: write ./" + word +
               " for the file, or put the options first and end them with --\n";
    };
    struct Case {
        std::vector<std::string> args;
        std::string refused;  // the word named in the refusal
    } cases[] = {
        {{"clean", "--json", "--permanent", "-y", "a", "b"}, "--json"},
        {{"clean", "-y", "--permanent", "a"}, "-y"},
        {{"-v", "clean", "a", "b", "--permanent", "-y"}, "--permanent"},
        {{"clean", "--permanent", "-y", "a", "--", "b"}, "--permanent"},
        {{"dupes", "--json", "a", "b"}, "--json"},
        {{"large", "--json", "a"}, "--json"},
        {{"usage", "a", "--json"}, "--json"},
    };
    for (const Case& c : cases) {
        RunResult r = fx.run(c.args, work);
        EXPECT_EQ(r.exit_code, 2) << c.refused << ": " << r.err;
        EXPECT_EQ(r.err, refusal(c.refused));
        EXPECT_EQ(r.out, "");
    }
    for (const std::string& name : names) EXPECT_TRUE(fs::exists(work / name)) << name;
    EXPECT_FALSE(fs::exists(fx.home / ".local/share/Trash/files"));

    // A subcommand without paths is not concerned; a word after -- is a path.
    RunResult volumes = fx.run({"volumes", "--json"}, work);
    EXPECT_EQ(volumes.exit_code, 0) << volumes.err;
    RunResult after = fx.run({"clean", "--yes", "--", "--permanent", "-y", "./--json"}, work);
    ASSERT_EQ(after.exit_code, 0) << after.err;
    EXPECT_EQ(after.out, "Moved 3 items (30 B) to the Trash.\n");
    for (const char* name : {"--permanent", "-y", "--json"}) {
        EXPECT_FALSE(fs::exists(work / name)) << name;
        EXPECT_TRUE(fs::exists(fx.home / ".local/share/Trash/files" / name)) << name;
    }
    EXPECT_TRUE(fs::exists(work / "a"));
}

// As `rm` has it: a path that is not there is a failure of its own, the
// others are still removed.
TEST(Clean, AMissingPathIsAFailureReportedPerPath) {
    FixtureHome fx;
    const std::string missing = fx.at("Documents/gone.txt");
    const std::string missing_line =
        "pelmora: could not remove " + missing + ": No such file or directory (os error 2)\n";
    struct Case {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"clean", "--yes", missing}, ""},
        {{"clean", missing}, ""},                             // nothing to ask about, so no call for --yes
        {{"clean", "--yes", "--permanent", "gone.txt"}, ""},  // relative: named as the absolute path
        {{"clean", "--yes", "--json", missing},
         Json{{"deleted_count", 0},
              {"deleted_size", 0},
              {"failed", {missing + ": No such file or directory (os error 2)"}}}
                 .dump() +
             "\n"},
    };
    for (const Case& c : cases) {
        RunResult r = fx.run(c.args, fx.home / "Documents");
        EXPECT_EQ(r.exit_code, 1) << r.err;
        EXPECT_EQ(r.err, missing_line);
        EXPECT_EQ(r.out, c.out);
    }
    RunResult mixed = fx.run({"clean", "--yes", missing, fx.at("Documents/notes.txt")});
    EXPECT_EQ(mixed.exit_code, 1) << mixed.err;
    EXPECT_EQ(mixed.err, missing_line);
    EXPECT_EQ(mixed.out, "Moved 1 item (500 B) to the Trash.\n");
    EXPECT_FALSE(fs::exists(fx.home / "Documents/notes.txt"));

    // A link whose target is gone is still there to remove.
    fs::create_symlink(fx.home / "nowhere", fx.home / "Documents/dangling");
    RunResult link = fx.run({"clean", "--yes", "--json", fx.at("Documents/dangling")});
    EXPECT_EQ(link.err.find("No such file"), std::string::npos) << link.err;
}

// Runs the binary with standard output on a new terminal (a pseudo-terminal)
// and answers what it showed there; nothing when no terminal can be had.
std::optional<std::string> run_on_terminal(const std::vector<std::string>& args, const FixtureHome& fx) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        if (master >= 0) close(master);
        return std::nullopt;
    }
    // Held open until the child has ended, so that reading stops only at the
    // end of what it wrote (a few lines: the terminal's buffer holds them).
    const std::string terminal = ptsname(master);
    const int held = open(terminal.c_str(), O_RDWR | O_NOCTTY);
    TempDir io;
    std::vector<std::string> env{"HOME=" + fx.home.path().string(), "PATH=" + fx.tools.path_env()};
    pid_t pid = spawn_pelmora(args, env, terminal, io / "err");
    if (pid > 0) waitpid(pid, nullptr, 0);
    if (held >= 0) close(held);
    std::string shown;
    char buf[4096];
    for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;) shown.append(buf, static_cast<size_t>(n));
    close(master);
    return shown;
}

TEST(Subcommands, OnATerminalNamesShowControlCharactersEscaped) {
    FixtureHome fx;
    write_file(fx.home / "Big/\x1b[2Jwiped\nfake.bin", 2'000'000, 'z');
    std::optional<std::string> shown = run_on_terminal({"large", fx.at("Big"), "--min-size", "1M"}, fx);
    if (!shown) GTEST_SKIP() << "no pseudo-terminal here";
    EXPECT_EQ(shown->find('\x1b'), std::string::npos) << *shown;
    EXPECT_NE(shown->find("/Big/\\x1b[2Jwiped\\nfake.bin"), std::string::npos) << *shown;
    // Off a terminal, for other programs, the name stays exact.
    RunResult piped = fx.run({"large", fx.at("Big"), "--min-size", "1M"});
    EXPECT_NE(piped.out.find("/Big/\x1b[2Jwiped\nfake.bin"), std::string::npos) << piped.out;
}

// Starts the binary without waiting; its output goes to files in `io`.
pid_t start_pelmora(const std::vector<std::string>& args, const FixtureHome& fx, const TempDir& io) {
    return spawn_pelmora(args, {"HOME=" + fx.home.path().string(), "PATH=" + fx.tools.path_env()}, io / "out",
                         io / "err");
}

// The exit status, or -1 when the process had to be killed after a minute
// (a stop that never came; not a speed check).
int wait_bounded(pid_t pid) {
    for (int i = 0; i < 600; ++i) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

// Waits (up to a minute) until the process has a file below `folder` open:
// its scan is under way, so its stop handling is in place.
bool wait_until_reading(pid_t pid, const fs::path& folder) {
    const fs::path fds = "/proc/" + std::to_string(pid) + "/fd";
    for (int i = 0; i < 6000; ++i) {
        std::error_code ec;
        for (fs::directory_iterator it(fds, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code link_ec;
            if (fs::read_symlink(it->path(), link_ec).parent_path() == folder) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(CtrlC, StopsALongScanWithNothingPrinted) {
    FixtureHome fx;
    // Two sparse files of equal size: comparing them reads many gigabytes of
    // zeros while taking no disk space.
    const fs::path big = fx.home / "Big";
    fs::create_directories(big);
    for (const char* name : {"a.img", "b.img"}) {
        write_text(big / name, "");
        fs::resize_file(big / name, 16ull << 30);
    }
    struct Case {
        std::vector<std::string> args;
        int exit_code;
        std::string err;
    } cases[] = {
        {{"dupes", big.string()}, 130, ""},
        {{"dupes", big.string(), "--json"}, 130, ""},
        {{"call", "scan_duplicate_files", Json{{"roots", {big.string()}}}.dump()}, 1, "Scan cancelled\n"},
    };
    for (const Case& c : cases) {
        TempDir io;
        pid_t pid = start_pelmora(c.args, fx, io);
        ASSERT_GT(pid, 0);
        EXPECT_TRUE(wait_until_reading(pid, big)) << c.args.back();
        kill(pid, SIGINT);
        EXPECT_EQ(wait_bounded(pid), c.exit_code) << c.args.back();
        EXPECT_EQ(read_text(io / "out"), "");
        EXPECT_EQ(read_text(io / "err"), c.err);
    }
}

}  // namespace
}  // namespace pelmora::test
