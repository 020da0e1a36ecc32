// The access probe against fixture homes. Folders that cannot be listed only
// exist for an unprivileged user, so the cases run the binary as nobody when
// the tests run as root.
#include "permissions/access_probe.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/binary_as_nobody.hpp"
#include "support/fixtures.hpp"

namespace pelmora::permissions {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

enum class Probe { Missing, Listable, Locked };

struct ProbeHome {
    TempDir tmp;
    fs::path home = tmp / "home";

    ProbeHome() {
        test::open_to_everyone(tmp.path());
        fs::create_directories(home);
    }
    void set(const char* folder, Probe state) {
        if (state == Probe::Missing) return;
        fs::create_directories(home / folder);
        if (state == Probe::Locked) fs::permissions(home / folder, fs::perms::none);
    }
    test::RunResult call(const std::string& command) {
        test::give_to_nobody(home);
        return test::run_pelmora_unprivileged({"-v", "call", command},
                                              {{"HOME", home.string()}, {"NO_COLOR", "1"}});
    }
};

constexpr const char* kMail = "Library/Mail";
constexpr const char* kSafari = "Library/Safari";
constexpr const char* kCookies = "Library/Cookies";
constexpr const char* kHomeKit = "Library/HomeKit";
constexpr const char* kTcc = "Library/Application Support/com.apple.TCC";

TEST(CheckFullDiskAccess, OnlyTheFirstExistingProbeFolderDecides) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, Probe>> folders;
        bool expected;
    } cases[] = {
        {"mail locked, safari listable", {{kMail, Probe::Locked}, {kSafari, Probe::Listable}}, false},
        {"mail listable, safari locked", {{kMail, Probe::Listable}, {kSafari, Probe::Locked}}, true},
        {"safari locked, cookies listable", {{kSafari, Probe::Locked}, {kCookies, Probe::Listable}}, false},
        {"homekit only, listable", {{kHomeKit, Probe::Listable}}, true},
        {"fallback locked", {{kTcc, Probe::Locked}}, false},
        {"fallback listable", {{kTcc, Probe::Listable}}, true},
        {"homekit listable, fallback locked", {{kHomeKit, Probe::Listable}, {kTcc, Probe::Locked}}, true},
        // No probe folder at all: this system has no such gate.
        {"none of the five", {}, true},
    };
    for (const auto& c : cases) {
        ProbeHome fixture;
        for (const auto& [folder, state] : c.folders) fixture.set(folder, state);
        auto run = fixture.call("check_full_disk_access");
        ASSERT_EQ(run.exit_code, 0) << c.name << ": " << run.err;
        EXPECT_EQ(nlohmann::json::parse(run.out), c.expected) << c.name;

        // The folder named to the user is the one that made the check fail.
        auto named = fixture.call("get_unreadable_folder");
        ASSERT_EQ(named.exit_code, 0) << c.name << ": " << named.err;
        nlohmann::json expected_name = nullptr;
        if (!c.expected) {
            for (const auto& [folder, state] : c.folders)
                if (state == Probe::Locked) {
                    expected_name = (fixture.home / folder).string();
                    break;
                }
        }
        EXPECT_EQ(nlohmann::json::parse(named.out), expected_name) << c.name;
    }
}

TEST(CheckFullDiskAccess, ConfirmationRecordNamesTheListedFolderOnce) {
    ProbeHome fixture;
    fixture.set(kSafari, Probe::Listable);
    fixture.set(kCookies, Probe::Listable);
    auto run = fixture.call("check_full_disk_access");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::string record = "Full Disk Access confirmed path=" + (fixture.home / kSafari).string();
    auto first = run.err.find(record);
    ASSERT_NE(first, std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Full Disk Access confirmed", first + 1), std::string::npos);
    EXPECT_NE(run.err.find("check_full_disk_access:"), std::string::npos) << run.err;
}

TEST(CheckFullDiskAccess, ProbesAfreshOnEveryCall) {
    ProbeHome fixture;
    fixture.set(kMail, Probe::Locked);
    EXPECT_EQ(fixture.call("check_full_disk_access").out, "false\n");
    fs::permissions(fixture.home / kMail, fs::perms::owner_all);
    EXPECT_EQ(fixture.call("check_full_disk_access").out, "true\n");
}

TEST(RequestFullDiskAccess, AnswersNullWhateverTheFolders) {
    for (auto state : {Probe::Missing, Probe::Listable, Probe::Locked}) {
        ProbeHome fixture;
        fixture.set(kMail, state);
        fixture.set(kCookies, state);
        auto run = fixture.call("request_full_disk_access");
        EXPECT_EQ(run.exit_code, 0) << run.err;
        EXPECT_EQ(run.out, "null\n");
    }
}

TEST(OpenFullDiskAccessPreferences, NothingToOpenOnThisSystem) {
    test::FakeTools tools;
    tools.add("xdg-open", "exit 0");
    test::ScopedEnv path("PATH", tools.path_env());
    auto reply = open_full_disk_access_preferences_command();
    ASSERT_TRUE(reply.has_value());
    EXPECT_TRUE(reply->is_null());
    EXPECT_TRUE(tools.calls("xdg-open").empty());
}

}  // namespace
}  // namespace pelmora::permissions
