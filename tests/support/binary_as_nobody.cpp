#include "support/binary_as_nobody.hpp"

#include <unistd.h>

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "support/run_as_user.hpp"

namespace pelmora::test {

RunResult run_pelmora_unprivileged(const std::vector<std::string>& args,
                                   const std::map<std::string, std::optional<std::string>>& env) {
    if (!running_as_root()) return run_pelmora(args, env);
    // The forked child drops to nobody and starts the binary from there; only
    // the outcome comes back through the pipe.
    auto reply = run_as_user(kNobodyId, [&] {
        RunResult r = run_pelmora(args, env);
        return nlohmann::json{{"exit_code", r.exit_code}, {"out", r.out}, {"err", r.err}}.dump(
            -1, ' ', false, nlohmann::json::error_handler_t::replace);
    });
    if (!reply) throw std::runtime_error("cannot run the binary as nobody");
    auto j = nlohmann::json::parse(*reply);
    return RunResult{j["exit_code"].get<int>(), j["out"].get<std::string>(), j["err"].get<std::string>()};
}

void open_to_everyone(const fs::path& path) {
    fs::permissions(
        path, fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec,
        fs::perm_options::add);
}

void give_to_nobody(const fs::path& path) {
    if (!running_as_root()) return;
    if (::lchown(path.c_str(), kNobodyId, kNobodyId) != 0) throw std::runtime_error("lchown failed");
    if (!fs::is_directory(fs::symlink_status(path))) return;
    for (const auto& e : fs::recursive_directory_iterator(path)) {
        if (::lchown(e.path().c_str(), kNobodyId, kNobodyId) != 0) throw std::runtime_error("lchown failed");
    }
}

}  // namespace pelmora::test
