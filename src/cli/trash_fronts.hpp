#pragma once
// The subcommands that reach into the Trash: `pelmora restore PATH...` and
// `pelmora restore --last` put items back, `pelmora trash` lists what the
// Trash holds. Each runs one command through the registry, as the other
// fronts do (cli/fronts.hpp).
#include <memory>
#include <optional>

namespace CLI {
class App;
}

namespace pelmora::cli {

struct TrashFrontOptions;

class TrashFronts {
public:
    // Adds the subcommands to `app`.
    explicit TrashFronts(CLI::App& app);
    ~TrashFronts();
    TrashFronts(const TrashFronts&) = delete;
    TrashFronts& operator=(const TrashFronts&) = delete;

    // Runs the subcommand that was parsed and answers its exit status;
    // nothing when none of these was given.
    std::optional<int> run();

private:
    std::unique_ptr<TrashFrontOptions> options_;
};

}  // namespace pelmora::cli
