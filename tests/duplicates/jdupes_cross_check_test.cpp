// The groups found must equal those of an independent duplicate finder
// (jdupes) on a generated tree; skipped where jdupes is not installed.
#include <random>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "duplicates/duplicate_scan.hpp"
#include "platform/process.hpp"
#include "support/fixtures.hpp"

namespace pelmora::duplicates {
namespace {

using test::ScopedEnv;
using test::TempDir;
namespace fs = std::filesystem;
using PathSets = std::set<std::set<std::string>>;

// A mix of unique sizes, equal sizes with other content, equal first blocks
// with other endings, and true duplicate sets of 2 to 4 copies, spread over
// the six roots and some subfolders. Every file is at least 1 KiB and none is
// hidden or linked, so both tools consider the same files.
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
    auto put = [&](const std::string& bytes) { test::write_text(pick_dir() / ("f" + std::to_string(n++)), bytes); };
    for (int i = 0; i < 150; ++i) put(content(1024 + gen() % 200'000, gen()));          // unique
    for (int i = 0; i < 40; ++i) {                                                       // same size, other content
        size_t size = 1024 + gen() % 50'000;
        put(content(size, gen()));
        put(content(size, gen()));
    }
    for (int i = 0; i < 20; ++i) {                                                       // same first block
        std::string a = content(8192 + gen() % 100'000, gen());
        std::string b = a;
        b[b.size() - 1 - gen() % 1000] ^= 0x5A;
        put(a);
        put(b);
    }
    for (int i = 0; i < 60; ++i) {                                                       // duplicate sets
        std::string bytes = content(1024 + gen() % 300'000, gen());
        int copies = 2 + static_cast<int>(gen() % 3);
        for (int c = 0; c < copies; ++c) put(bytes);
    }
}

TEST(JdupesCrossCheck, GroupsEqualThoseJdupesFinds) {
    auto probe = platform::run_process({"jdupes", "--version"}, std::chrono::seconds(10));
    if (!probe || !probe->success()) GTEST_SKIP() << "jdupes is not installed";
    TempDir home;
    generate_tree(home.path(), 20240611);

    ScopedEnv env("HOME", home.path().string());
    auto result = scan_duplicate_files_sync(1);
    ASSERT_TRUE(result.has_value()) << result.error();
    PathSets ours;
    for (const auto& g : result->groups) {
        std::set<std::string> paths;
        for (const auto& f : g.files) paths.insert(f.path);
        ours.insert(paths);
    }

    std::vector<std::string> argv = {"jdupes", "-r", "-q"};
    for (const char* root : {"Downloads", "Documents", "Desktop", "Pictures", "Movies", "Music"}) {
        argv.push_back((home / root).string());
    }
    auto run = platform::run_process(argv, std::chrono::seconds(120));
    ASSERT_TRUE(run && run->success());
    PathSets theirs;
    std::set<std::string> current;
    std::istringstream lines(run->out);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty()) {
            if (!current.empty()) theirs.insert(current);
            current.clear();
        } else {
            current.insert(line);
        }
    }
    if (!current.empty()) theirs.insert(current);

    EXPECT_EQ(ours.size(), 60u);
    EXPECT_EQ(ours, theirs);
}

}  // namespace
}  // namespace pelmora::duplicates
