#pragma once
// The user's rules on the command line: `pelmora rules` lists them, `pelmora
// rules add-folder|add-pattern|add-reference|remove ...` changes them, and
// --exclude, --exclude-dir and --reference add some to one scan's run.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/reply.hpp"

namespace CLI {
class App;
}

namespace pelmora::cli {

// The options that add rules to one run, for the scan subcommands.
struct RunRuleOptions {
    std::vector<std::string> exclude;       // --exclude PATTERN
    std::vector<std::string> exclude_dirs;  // --exclude-dir DIR
    std::vector<std::string> references;    // --reference DIR (dupes)
};

// Adds --exclude and --exclude-dir (and --reference when `with_reference`) to `sub`.
void add_run_rule_options(CLI::App* sub, RunRuleOptions& o, bool with_reference);

// Puts the run's rules into a scan command's arguments; folders are made absolute.
void add_run_rules(Json& args, const RunRuleOptions& o);

struct RulesOptions;

class RulesFront {
public:
    explicit RulesFront(CLI::App& app);
    ~RulesFront();
    RulesFront(const RulesFront&) = delete;
    RulesFront& operator=(const RulesFront&) = delete;

    // The exit status when `pelmora rules` was given; nothing otherwise.
    std::optional<int> run();

private:
    std::unique_ptr<RulesOptions> options_;
};

}  // namespace pelmora::cli
