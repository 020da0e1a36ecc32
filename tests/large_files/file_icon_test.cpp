// Icon cache keys, the fallback emoji and the process-wide cache.
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "large_files/file_icon.hpp"
#include "support/fixtures.hpp"

namespace pelmora::large_files {
namespace {

using test::TempDir;

TEST(FileIcon, CacheKeys) {
    TempDir dir;
    std::filesystem::create_directories(dir / "Folder");
    test::write_text(dir / "plain", "x");
    EXPECT_EQ(icon_cache_key(dir / "Report.PDF"), "pdf");
    EXPECT_EQ(icon_cache_key(dir / "Folder"), "_dir");
    EXPECT_EQ(icon_cache_key(dir / "plain"), "_file");
    EXPECT_EQ(icon_cache_key(dir / "missing"), "_file");
    // A path the caller knows to be a file is not looked up, whatever the disk holds.
    EXPECT_EQ(icon_cache_key(dir / "Folder", PathIs::File), "_file");
    EXPECT_EQ(icon_cache_key("/Applications/Editor.APP"), "/Applications/Editor.APP");
}

TEST(FileIcon, FallbackEmojiWithoutSystemIcons) {
    TempDir dir;
    std::filesystem::create_directories(dir / "Folder");
    std::filesystem::create_directories(dir / "Shots.png");
    struct Case {
        std::filesystem::path path;
        const char* icon;
    } cases[] = {
        {dir / "a.zip", "\U0001F4E6"},
        {dir / "a.MOV", "\U0001F3AC"},
        {dir / "a.db", "\U0001F5C4\uFE0F"},
        {dir / "a.jpeg", "\U0001F5BC\uFE0F"},
        {dir / "a.ogg", "\U0001F3B5"},
        {dir / "a.pdf", "\U0001F4D5"},
        {dir / "a.doc", "\U0001F4D8"},
        {dir / "a.xlsx", "\U0001F4D7"},
        {dir / "a.ppt", "\U0001F4D9"},
        {dir / "a.iso", "\U0001F4BF"},
        {dir / "a.app", "\U0001F4BF"},
        {dir / "a.vdi", "\U0001F5A5\uFE0F"},
        {dir / "a.txt", "\U0001F4C4"},
        {dir / "noext", "\U0001F4C4"},
        {dir / "Folder", "\U0001F4C1"},
        {dir / "Shots.png", "\U0001F5BC\uFE0F"},  // a known extension wins over being a folder
    };
    for (const Case& c : cases) {
        EXPECT_EQ(get_fallback_icon(c.path), c.icon) << c.path;
        EXPECT_EQ(get_file_icon(c.path), c.icon) << c.path;
    }
}

TEST(FileIcon, OneLookupPerExtensionButEachApplicationBundleOnItsOwn) {
    std::atomic<int> lookups{0};
    IconSource source = [&](const std::filesystem::path& p) -> std::optional<std::string> {
        ++lookups;
        return "  PNG" + p.filename().string() + "\n";
    };
    // Extensions unique to this test, so other tests' entries do not interfere.
    EXPECT_EQ(get_file_icon_from("/a/one.iconkeytest", source), "data:image/png;base64,PNGone.iconkeytest");
    EXPECT_EQ(get_file_icon_from("/b/two.ICONKEYTEST", source), "data:image/png;base64,PNGone.iconkeytest");
    EXPECT_EQ(lookups, 1);
    EXPECT_EQ(get_file_icon_from("/x/First.app", source), "data:image/png;base64,PNGFirst.app");
    EXPECT_EQ(get_file_icon_from("/y/Second.app", source), "data:image/png;base64,PNGSecond.app");
    EXPECT_EQ(lookups, 3);
}

TEST(FileIcon, EmptyOrMissingSystemIconFallsBackAndIsCached) {
    int lookups = 0;
    IconSource blank = [&](const std::filesystem::path&) -> std::optional<std::string> {
        ++lookups;
        return " \n";
    };
    IconSource real = [&](const std::filesystem::path&) -> std::optional<std::string> { return "PNG"; };
    EXPECT_EQ(get_file_icon_from("/a/song.blankicontest", blank), "\U0001F4C4");
    // The fallback stays for the rest of the run, even when a later lookup could succeed.
    EXPECT_EQ(get_file_icon_from("/b/song.blankicontest", real), "\U0001F4C4");
    EXPECT_EQ(lookups, 1);
}

TEST(FileIcon, LookupsRunOutsideTheLockAndTheFirstStoredIconWins) {
    // Each lookup waits until the other thread is inside its lookup too; that
    // can only happen when the cache lock is not held while an icon is produced.
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{true};
    IconSource source = [&](const std::filesystem::path& p) -> std::optional<std::string> {
        ++inside;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (inside < 2 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
        if (inside < 2) overlapped = false;
        return p.stem().string();
    };
    std::string icons[2];
    std::thread a([&] { icons[0] = get_file_icon_from("/t/0.racetest", source); });
    std::thread b([&] { icons[1] = get_file_icon_from("/t/1.racetest", source); });
    a.join();
    b.join();
    EXPECT_TRUE(overlapped);
    std::string stored = get_file_icon_from("/t/9.racetest", source);
    EXPECT_EQ(inside, 2);
    EXPECT_TRUE(stored == icons[0] || stored == icons[1]) << stored;
}

}  // namespace
}  // namespace pelmora::large_files
