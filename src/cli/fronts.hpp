#pragma once
// The subcommands for people (`pelmora junk`, `dupes`, `large`, `usage`,
// `volumes`, `clean`): each turns its options into one command's arguments,
// runs that command through the registry and shows the answer as text, as
// the command's JSON (`--json`, the same line `pelmora call` prints) or as
// CSV (`--csv`, where the answer is a list).
#include <memory>
#include <optional>

namespace CLI {
class App;
}

namespace pelmora::cli {

struct FrontOptions;

class Fronts {
public:
    // Adds the subcommands to `app`.
    explicit Fronts(CLI::App& app);
    ~Fronts();
    Fronts(const Fronts&) = delete;
    Fronts& operator=(const Fronts&) = delete;

    // Runs the subcommand that was parsed and answers its exit status;
    // nothing when none of these was given.
    std::optional<int> run();

private:
    std::unique_ptr<FrontOptions> options_;
};

}  // namespace pelmora::cli
