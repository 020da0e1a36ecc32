// What start-up tells the diagnostic log about the environment it found.
#include "app/startup.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "cleanup/log_capture.hpp"
#include "support/fixtures.hpp"

namespace pelmora::app {
namespace {

using test::ScopedEnv;
using test::TempDir;

TEST(StartUp, AnXdgBaseThatIsNotUsedIsWarnedAbout) {
    TempDir home;
    ScopedEnv h("HOME", home.path().string());
    // With state and config unset, only data and cache are given, so any "XDG base" line must come
    // from one of those two.
    ScopedEnv state("XDG_STATE_HOME", std::nullopt);
    ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
    ScopedEnv data("XDG_DATA_HOME", (home / "elsewhere").string());
    // Each call opens a fresh capture, runs the check and drops every line not mentioning "XDG
    // base", so unrelated start-up records never change the count.
    auto warnings = [] {
        test::LogCapture log;
        log_refused_xdg_bases();
        auto lines = log.lines();
        std::erase_if(lines, [](const std::string& l) { return l.find("XDG base") == std::string::npos; });
        return lines;
    };
    {
        // Cache set to the home folder itself gives exactly one warning, at WARN, naming the
        // variable and the reason.
        ScopedEnv cache("XDG_CACHE_HOME", home.path().string());
        auto lines = warnings();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("WARN"), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("XDG_CACHE_HOME"), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("it is the home folder"), std::string::npos) << lines[0];
    }
    // With cache moved below the home, nothing at all is warned about, data's folder under the
    // home included.
    ScopedEnv cache("XDG_CACHE_HOME", (home / "cache").string());
    EXPECT_TRUE(warnings().empty());
}

}  // namespace
}  // namespace pelmora::app
