#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "fake_docker.hpp"
#include "support/binary_as_nobody.hpp"
#include "support/fixtures.hpp"

namespace pelmora::test {
namespace {

using OrderedJson = nlohmann::ordered_json;

std::vector<std::string> keys(const OrderedJson& object) {
    std::vector<std::string> out;
    for (const auto& [key, value] : object.items()) out.push_back(key);
    return out;
}

class JunkCommand : public ::testing::Test {
protected:
    TempDir home;
    FakeDocker docker;

    void SetUp() override {
        docker.answer("version", "24.0.7\n");
        docker.answer("images", "1GB\n");
        docker.answer("ps", "");
        docker.answer("system", "Build Cache\t2GB\t0B\n");
    }

    RunResult call() {
        return run_pelmora({"-v", "call", "scan_junk_files"},
                           {{"HOME", home.path().string()}, {"PATH", docker.path_env()}, {"NO_COLOR", "1"}});
    }
};

TEST_F(JunkCommand, AnswersTheScanResultWithDockerLast) {
    write_file(home / "Library/Caches/big.bin", 3000);
    auto run = call();
    ASSERT_EQ(run.exit_code, 0) << run.err;
    auto answer = OrderedJson::parse(run.out);
    EXPECT_EQ(keys(answer), (std::vector<std::string>{"categories", "total_size", "total_files",
                                                     "unreadable_folder_count", "unreadable_folders"}));
    const auto& categories = answer["categories"];
    ASSERT_EQ(categories.size(), 7u);
    const auto& first = categories[0];
    EXPECT_EQ(keys(first), (std::vector<std::string>{"id", "name", "description", "icon", "size",
                                                     "file_count", "items", "safe_to_delete"}));
    EXPECT_EQ(first["id"], "docker");  // 1 GiB of dangling images is the largest
    EXPECT_EQ(first["file_count"], 1);
    EXPECT_EQ(first["items"][0]["path"], "docker:dangling_images");
    EXPECT_EQ(categories[1]["id"], "user_cache");
    const auto& item = categories[1]["items"][0];
    EXPECT_EQ(keys(item),
              (std::vector<std::string>{"path", "name", "size", "file_count", "is_directory", "item_type"}));
    EXPECT_EQ(item["size"], 3000);
    EXPECT_EQ(answer["total_size"], 1073741824ull + 3000);
    EXPECT_EQ(answer["total_files"], 2);
    // Empty categories follow in catalogue order; catalogue texts arrive unchanged.
    const auto& caches = categories[6];
    EXPECT_EQ(caches["id"], "app_support_caches");
    EXPECT_EQ(caches["icon"], "\U0001F4C1");
    EXPECT_NE(caches["description"].get<std::string>().find("files\u2014apps create"), std::string::npos);
}

TEST_F(JunkCommand, DebugModeRecordsTheScanEvents) {
    write_text(home / ".config/pelmora/debug_logging", "enabled");
    write_file(home / "Library/Caches/big.bin", 3000);
    write_file(home / "Library/Caches/folder/f", 10);
    write_file(home / "Library/Application Support/App/Cache/blob", 2'000'000);
    auto run = call();
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // The scan's own records come from the junk module and carry no span.
    EXPECT_NE(run.err.find("pelmora_lib::junk: src/junk/junk_scan.cpp"), std::string::npos);
    for (const char* event :
         {"Starting junk files scan", "Home directory found", "Starting scan for category",
          "Path does not exist, skipping", "Scanning base path", "Directory size calculated", "File found",
          "Category scan complete", "Found app support cache", "Application Support caches scan complete",
          "Checking for Docker installation", "Docker resources scan complete",
          "Junk scan complete - FINAL TOTALS", "Category summary"}) {
        EXPECT_NE(run.err.find(event), std::string::npos) << event;
    }
    EXPECT_NE(run.err.find("category=user_cache name=User Cache Files total_size_bytes=3010"),
              std::string::npos);
}

TEST_F(JunkCommand, DockerDownLeavesTheCategoryOutAndSaysSo) {
    write_text(home / ".config/pelmora/debug_logging", "enabled");
    docker.answer("version", "", 1);
    auto run = call();
    ASSERT_EQ(run.exit_code, 0) << run.err;
    auto answer = OrderedJson::parse(run.out);
    EXPECT_EQ(answer["categories"].size(), 6u);
    EXPECT_NE(run.err.find("Docker not available or not running"), std::string::npos);
}

TEST(JunkCommandPermissions, UnreadableFoldersContributeNothing) {
    TempDir home;
    write_file(home / "Library/Caches/readable/f", 100);
    write_file(home / "Library/Caches/locked/f", 5000);
    write_file(home / ".Trash/f", 700);
    write_file(home / "Library/Application Support/App/Cache/blob", 2'000'000);
    open_to_everyone(home.path());
    give_to_nobody(home.path());
    fs::permissions(home / "Library/Caches/locked", fs::perms::none);
    fs::permissions(home / ".Trash", fs::perms::none);
    fs::permissions(home / "Library/Application Support/App", fs::perms::none);

    auto run = run_pelmora_unprivileged({"call", "scan_junk_files"},
                                        {{"HOME", home.path().string()}, {"PATH", "/nonexistent"}});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    auto answer = OrderedJson::parse(run.out);
    EXPECT_EQ(answer["total_size"], 100);
    const auto& first = answer["categories"][0];
    EXPECT_EQ(first["id"], "user_cache");
    ASSERT_EQ(first["items"].size(), 1u);
    EXPECT_EQ(first["items"][0]["name"], "readable");
    // What could not be read is counted and named, not passed off as nothing.
    EXPECT_EQ(answer["unreadable_folder_count"], 3);
    EXPECT_EQ(answer["unreadable_folders"],
              OrderedJson::array({(home / ".Trash").string(), (home / "Library/Application Support/App").string(),
                                  (home / "Library/Caches/locked").string()}));
}

}  // namespace
}  // namespace pelmora::test
