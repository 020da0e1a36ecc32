// Reveal through fake gdbus and xdg-open executables first on PATH.
#include "cleanup/reveal.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/file_manager.hpp"
#include "support/fixtures.hpp"

namespace pelmora::cleanup {
namespace {

using test::FakeTools;
using test::ScopedEnv;
using test::TempDir;

// xdg-open is started and not waited for: give it a moment to record its call.
std::vector<std::string> wait_for_calls(const FakeTools& tools, const std::string& name) {
    // Polls up to 200 times at 25 ms, about five seconds, and answers an empty list if no call was
    // recorded in that time.
    for (int i = 0; i < 200; ++i) {
        auto calls = tools.calls(name);
        if (!calls.empty()) return calls;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return {};
}

TEST(FileUri, PercentEncodesEverythingButUnreservedCharacters) {
    // Letters, digits and unreserved marks stay as they are, and slashes stay as separators; space
    // becomes %20, the apostrophe %27, the brackets %5B and %5D, and the percent sign %25.
    EXPECT_EQ(platform::file_uri("/home/ann/a b/it's [1]%.txt"),
              "file:///home/ann/a%20b/it%27s%20%5B1%5D%25.txt");
    // Non-ASCII text is encoded byte by byte from its UTF-8 form with upper-case hex: é, bytes C3
    // A9, becomes %C3%A9.
    EXPECT_EQ(platform::file_uri("/caf\xc3\xa9"), "file:///caf%C3%A9");
}

TEST(RevealInFinder, AsksTheFileManagerToShowTheItem) {
    TempDir tmp;
    test::write_text(tmp / "it's here.txt", "x");
    FakeTools tools;
    tools.add("gdbus", "exit 0");
    tools.add("xdg-open", "exit 0");
    ScopedEnv path("PATH", tools.path_env());

    auto reply = reveal_in_finder_command((tmp / "it's here.txt").string());
    ASSERT_TRUE(reply.has_value()) << reply.error();
    // On success the command answers a JSON null rather than a value.
    EXPECT_TRUE(reply->is_null());
    EXPECT_EQ(tools.calls("gdbus"),
              std::vector<std::string>{"call --session --dest org.freedesktop.FileManager1 --object-path "
                                       "/org/freedesktop/FileManager1 --method "
                                       "org.freedesktop.FileManager1.ShowItems ['" +
                                       platform::file_uri(tmp / "it's here.txt") + "'] "});
    // When the file manager answers over D-Bus, no folder is opened as well.
    EXPECT_TRUE(tools.calls("xdg-open").empty());
}

TEST(RevealInFinder, OpensTheParentFolderWhenNoFileManagerAnswers) {
    TempDir tmp;
    test::write_text(tmp / "sub" / "file.txt", "x");
    FakeTools tools;
    // gdbus fails as it would with no file manager on the session bus, which sends the command to
    // xdg-open.
    tools.add("gdbus", "echo 'Error: GDBus.Error:org.freedesktop.DBus.Error.ServiceUnknown' >&2; exit 1");
    tools.add("xdg-open", "exit 0");
    ScopedEnv path("PATH", tools.path_env());

    ASSERT_TRUE(reveal_in_finder_command((tmp / "sub" / "file.txt").string()).has_value());
    // xdg-open is given the item's parent folder, not the item itself.
    EXPECT_EQ(wait_for_calls(tools, "xdg-open"), std::vector<std::string>{(tmp / "sub").string()});
}

TEST(RevealInFinder, Errors) {
    TempDir tmp, empty_path;
    const auto missing = (tmp / "missing.txt").string();
    EXPECT_EQ(reveal_in_finder_command(missing).error(), "Path does not exist: " + missing);

    // PATH names an empty folder, so no tool can be started and the launch error (ENOENT, os error
    // 2) is reported.
    ScopedEnv path("PATH", empty_path.path().string());
    EXPECT_EQ(reveal_in_finder_command(tmp.path().string()).error(),
              "Failed to open Finder: No such file or directory (os error 2)");
}

}  // namespace
}  // namespace pelmora::cleanup
