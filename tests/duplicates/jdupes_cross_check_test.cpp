// The groups found must equal those of an independent duplicate finder
// (jdupes) on a generated tree; skipped where jdupes is not installed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>
#include <set>
#include <sstream>

#include "duplicates/duplicate_scan.hpp"
#include "platform/process.hpp"
#include "support/fixtures.hpp"

namespace pelmora::duplicates {
namespace {

using test::ScopedEnv;
using test::TempDir;
namespace fs = std::filesystem;
using FileSets = std::set<std::set<std::string>>;

// A mix of unique sizes, equal sizes with other content, equal first blocks
// with other endings, and true duplicate sets of 2 to 4 copies, spread over
// the six roots and some subfolders, with hard links and links to some of
// those files beside them. Every file is at least 1 KiB and none is hidden,
// so both tools consider the same files.
void generate_tree(const fs::path& home, unsigned seed) {
    const char* roots[] = {"Downloads", "Documents", "Desktop", "Pictures", "Movies", "Music"};
    std::mt19937_64 gen(seed);
    auto pick_dir = [&] {
        fs::path dir = home / roots[gen() % 6];
        if (gen() % 2) dir /= "sub" + std::to_string(gen() % 5);
        return dir;
    };
    auto content = [&](size_t size, uint64_t variant) {
        std::mt19937 bytes(static_cast<unsigned>(variant));
        std::string out(size, '\0');
        for (char& c : out) c = static_cast<char>(bytes());
        return out;
    };
    int n = 0;
    std::vector<fs::path> written;
    auto put = [&](const std::string& bytes) {
        written.push_back(pick_dir() / ("f" + std::to_string(n++)));
        test::write_text(written.back(), bytes);
    };
    for (int i = 0; i < 150; ++i) put(content(1024 + gen() % 200'000, gen()));  // unique
    for (int i = 0; i < 40; ++i) {                                              // same size, other content
        size_t size = 1024 + gen() % 50'000;
        put(content(size, gen()));
        put(content(size, gen()));
    }
    for (int i = 0; i < 20; ++i) {  // same first block
        std::string a = content(8192 + gen() % 100'000, gen());
        std::string b = a;
        b[b.size() - 1 - gen() % 1000] ^= 0x5A;
        put(a);
        put(b);
    }
    for (int i = 0; i < 60; ++i) {  // duplicate sets
        std::string bytes = content(1024 + gen() % 300'000, gen());
        int copies = 2 + static_cast<int>(gen() % 3);
        for (int c = 0; c < copies; ++c) put(bytes);
    }
    // Other paths of files already there are no further copies.
    for (int i = 0; i < 40; ++i) {
        const fs::path& target = written[gen() % written.size()];
        fs::path dir = pick_dir();
        fs::create_directories(dir);
        fs::path other = dir / ("l" + std::to_string(i));
        if (i % 2) {
            fs::create_hard_link(target, other);
        } else {
            fs::create_symlink(target, other);
        }
    }
}

// A path's file as "device:inode", so that paths of one file compare equal
// whichever of them a tool lists.
std::string file_id(const std::string& path) {
    struct stat s {};
    EXPECT_EQ(::stat(path.c_str(), &s), 0) << path;
    return std::to_string(s.st_dev) + ":" + std::to_string(s.st_ino);
}

TEST(JdupesCrossCheck, GroupsEqualThoseJdupesFinds) {
    auto probe = platform::run_process({"jdupes", "--version"}, std::chrono::seconds(10));
    if (!probe || !probe->success()) GTEST_SKIP() << "jdupes is not installed";
    TempDir home;
    generate_tree(home.path(), 20240611);

    ScopedEnv env("HOME", home.path().string());
    ScopedEnv cache("XDG_CACHE_HOME", (home / ".cache").string());
    auto result = scan_duplicate_files_sync(1);
    ASSERT_TRUE(result.has_value()) << result.error();
    FileSets ours;
    for (const auto& g : result->groups) {
        std::set<std::string> files;
        for (const auto& f : g.files) files.insert(file_id(f.path));
        EXPECT_EQ(files.size(), g.files.size()) << "a file listed under two paths";
        ours.insert(files);
    }

    std::vector<std::string> argv = {"jdupes", "-r", "-q"};
    for (const char* root : {"Downloads", "Documents", "Desktop", "Pictures", "Movies", "Music"}) {
        argv.push_back((home / root).string());
    }
    auto run = platform::run_process(argv, std::chrono::seconds(120));
    ASSERT_TRUE(run && run->success());
    FileSets theirs;
    std::set<std::string> current;
    std::istringstream lines(run->out);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty()) {
            if (!current.empty()) theirs.insert(current);
            current.clear();
        } else {
            current.insert(file_id(line));
        }
    }
    if (!current.empty()) theirs.insert(current);

    EXPECT_EQ(ours.size(), 60u);
    EXPECT_EQ(ours, theirs);
}

}  // namespace
}  // namespace pelmora::duplicates
