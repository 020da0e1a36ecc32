#pragma once
// A fixture home for running the built binary's subcommands: its own Trash
// (~/.local/share/Trash), its own state folder (the log and the record of the
// last clean), no Docker whatever the machine has.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/fixtures.hpp"

namespace pelmora::test {

struct CliHome {
    TempDir home;
    TempDir state;
    FakeTools tools;

    CliHome() { tools.add("docker", "exit 1"); }
    std::string at(const std::string& rel) const { return (home / rel).string(); }
    fs::path trash() const { return home / ".local/share/Trash"; }
    std::map<std::string, std::optional<std::string>> env() const {
        return {{"HOME", home.path().string()},
                {"PATH", tools.path_env()},
                {"XDG_DATA_HOME", std::nullopt},
                {"XDG_STATE_HOME", state.path().string()},
                {"NO_COLOR", std::nullopt}};
    }
    // The same as "NAME=value" entries, for spawn_program.
    std::vector<std::string> env_entries() const {
        std::vector<std::string> out;
        for (const auto& [name, value] : env())
            if (value) out.push_back(name + "=" + *value);
        return out;
    }
    RunResult run(const std::vector<std::string>& args, const fs::path& cwd = {}) const {
        return run_pelmora(args, env(), cwd);
    }
};

}  // namespace pelmora::test
