#pragma once
// The subcommands for people (`pelmora junk`, `dupes`, `large`, `usage`,
// `volumes`, `clean`): each turns its options into one command's arguments,
// runs that command through the registry and shows the answer as text, as
// the command's JSON (`--json`, the same line `pelmora call` prints) or as
// CSV (`--csv`, where the answer is a list).
#include <memory>
#include <optional>
#include <span>
#include <string>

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

    // Before parsing `words` (the arguments after the program's name): the
    // usage error (2) when they call a subcommand that takes paths and one
    // of them reads as an option but names a file here (cli/option_words.hpp).
    std::optional<int> refuse_options_naming_files(std::span<const std::string> words) const;

    // Runs the subcommand that was parsed and answers its exit status;
    // nothing when none of these was given.
    std::optional<int> run();

private:
    std::unique_ptr<FrontOptions> options_;
};

}  // namespace pelmora::cli
