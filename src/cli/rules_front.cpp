/*
 * Handles `pelmora rules` with its add-folder, add-pattern, add-reference and remove subcommands,
 * and gives the scan subcommands their per-run rule options. The constructor registers the
 * subcommands with CLI11 into a RulesOptions that run() reads after parsing. All four subcommands
 * fill the same `values` list. run() always reads the current rules with get_user_rules first; for
 * a change it builds all three lists from that answer and sends them with set_user_rules. What is
 * printed is the last answer, either as JSON or as the headed lists from rules_text.
 */
#include "cli/rules_front.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <iostream>

#include "cli/front_common.hpp"
#include "cli/command_run.hpp"
#include "cli/json_fields.hpp"
#include "cli/terminal_text.hpp"

namespace pelmora::cli {

namespace {

// The three lists, in the order they are listed, with their argument names.
struct RuleList {
    const char* key;       // in the answer of get_user_rules
    const char* argument;  // of set_user_rules
    const char* heading;
    // True when the list holds paths: values are then made absolute before they are added, and on
    // removal they are matched both as typed and in absolute form.
    bool folders;
};
// Order matters: rules_text prints the lists in this order, and run() picks the adding subcommand
// by position (first add-folder, second add-pattern, third add-reference).
constexpr RuleList kLists[] = {
    {"excluded_folders", "excludedFolders", "Excluded folders", true},
    {"excluded_patterns", "excludedPatterns", "Excluded patterns", false},
    {"reference_folders", "referenceFolders", "Reference folders", true},
};

// Keeps the order and any repeats of `given`; each entry goes through absolute_path.
std::vector<std::string> absolute_paths(const std::vector<std::string>& given) {
    std::vector<std::string> out;
    for (const std::string& g : given) out.push_back(absolute_path(g));
    return out;
}

// For each list it prints its heading, then each item indented by two spaces, or "(none)" when the
// list is empty. A non-string item prints as an empty indented line. The settings file line
// appears only when the answer names one. Escaping follows whether stdout is a terminal.
std::string rules_text(const Json& answer) {
    std::string out;
    for (const RuleList& list : kLists) {
        out += std::string(list.heading) + ":\n";
        const Json& items = list_at(answer, list.key);
        if (items.empty()) out += "  (none)\n";
        for (const Json& item : items)
            out += "  " + shown(item.is_string() ? item.get<std::string>() : "", output_of(stdout)) + "\n";
    }
    std::string file = text_at(answer, "settings_file");
    if (!file.empty()) out += "Settings file: " + shown(file, output_of(stdout)) + "\n";
    return out;
}

// Runs the command with no event sink. No reply at all means the registry has no such command; an
// error reply prints its own message. Both print to standard error and give nullopt.
std::optional<Json> call(const char* command, const Json& args) {
    std::optional<Reply> reply = run_command(command, args, EventSink{});
    if (!reply || !*reply) {
        print_error(reply ? reply->error() : std::string("no command ") + command);
        return std::nullopt;
    }
    return **reply;
}

// Non-string items are dropped without a word, so the comparisons in run() see only strings.
std::vector<std::string> strings_of(const Json& list) {
    std::vector<std::string> out;
    for (const Json& item : list)
        if (item.is_string()) out.push_back(item.get<std::string>());
    return out;
}

}  // namespace

// The four subcommand pointers let run() ask which one was parsed. `json` belongs to `rules`
// itself.
struct RulesOptions {
    CLI::App* rules = nullptr;
    CLI::App* add_folder = nullptr;
    CLI::App* add_pattern = nullptr;
    CLI::App* add_reference = nullptr;
    CLI::App* remove = nullptr;
    std::vector<std::string> values;
    bool json = false;
};

// The vector-bound options take repeats, and each use appends to the list in `o`.
void add_run_rule_options(CLI::App* sub, RunRuleOptions& o, bool with_reference) {
    sub->add_option("--exclude", o.exclude,
                    "Leave out entries whose name matches this pattern (e.g. '*.iso', .venv), for this run "
                    "besides the saved rules; repeatable");
    sub->add_option("--exclude-dir", o.exclude_dirs,
                    "Leave out this folder and everything below it, for this run besides the saved rules; "
                    "repeatable");
    if (with_reference)
        sub->add_option(
            "--reference", o.references,
            "Compare with the files of this folder, but never offer them for deletion; repeatable");
}

// Only non-empty lists set a key, so a run without these options leaves `args` as it was. Patterns
// go in as typed, and folder values go through absolute_paths.
void add_run_rules(Json& args, const RunRuleOptions& o) {
    if (!o.exclude.empty()) args["excludedPatterns"] = o.exclude;
    if (!o.exclude_dirs.empty()) args["excludedFolders"] = absolute_paths(o.exclude_dirs);
    if (!o.references.empty()) args["referenceFolders"] = absolute_paths(o.references);
}

// CLI11 owns the subcommands it creates, so the stored pointers stay valid for as long as `app`
// does.
RulesFront::RulesFront(CLI::App& app) : options_(std::make_unique<RulesOptions>()) {
    RulesOptions& o = *options_;
    o.rules = app.add_subcommand("rules", "List or change what Pelmora leaves alone");
    o.rules->add_flag("--json", o.json, "Print the command's JSON answer (as `pelmora call` does)");
    o.add_folder = o.rules->add_subcommand("add-folder", "Never scan or clean these folders");
    // `required()` makes CLI11 reject each of the four subcommands when it is given no value.
    o.add_folder->add_option("DIR", o.values, "Folders")->required();
    o.add_pattern =
        o.rules->add_subcommand("add-pattern", "Never list or clean entries with a matching name");
    o.add_pattern->add_option("PATTERN", o.values, "Name patterns (a shell glob on one name)")->required();
    o.add_reference =
        o.rules->add_subcommand("add-reference", "Never offer duplicates inside these folders for deletion");
    o.add_reference->add_option("DIR", o.values, "Folders")->required();
    o.remove = o.rules->add_subcommand("remove", "Remove folders or patterns from every list of rules");
    o.remove->add_option("RULE", o.values, "Folders or patterns, as listed")->required();
    o.rules->footer(
        "Rules are kept in $XDG_CONFIG_HOME/pelmora/settings.json and obeyed by every scan and by\n"
        "clean, from the window and from the command line.\n\nExample:\n"
        "  pelmora rules add-folder ~/Projects/archive\n  pelmora rules add-pattern '*.iso' .venv\n"
        "  pelmora rules add-reference ~/Pictures\n  pelmora rules remove '*.iso'");
}

RulesFront::~RulesFront() = default;

// Gives nullopt when `rules` was not parsed. The current rules are fetched first, because every
// change starts from the lists they hold.
std::optional<int> RulesFront::run() {
    const RulesOptions& o = *options_;
    if (!o.rules->parsed()) return std::nullopt;
    std::optional<Json> answer = call("get_user_rules", Json::object());
    if (!answer) return 1;
    const bool changing =
        o.add_folder->parsed() || o.add_pattern->parsed() || o.add_reference->parsed() || o.remove->parsed();
    if (o.remove->parsed()) {
        for (const std::string& v : o.values) {
            // A value counts as listed when any list holds it as typed. In a folder list, its
            // absolute_path form also counts.
            const bool listed = std::ranges::any_of(kLists, [&](const RuleList& list) {
                std::vector<std::string> items = strings_of(list_at(*answer, list.key));
                return std::ranges::find(items, v) != items.end() ||
                       (list.folders && std::ranges::find(items, absolute_path(v)) != items.end());
            });
            if (!listed) {
                // This runs before set_user_rules is called, so one unknown value leaves every
                // rule unchanged. The exit status is 1.
                print_error("no such rule: " + v + " (see `pelmora rules`)");
                return 1;
            }
        }
    }
    if (changing) {
        Json args = Json::object();
        for (const RuleList& list : kLists) {
            std::vector<std::string> items = strings_of(list_at(*answer, list.key));
            // The pointers are compared, not the text. This works because `list` is itself an
            // element of kLists.
            const CLI::App* adds = list.key == kLists[0].key   ? o.add_folder
                                   : list.key == kLists[1].key ? o.add_pattern
                                                               : o.add_reference;
            if (adds->parsed()) {
                // A value is appended only when it is not there yet, and `items` grows as values
                // are added. So neither an existing rule nor a value repeated on the command line
                // is listed twice.
                for (const std::string& v : list.folders ? absolute_paths(o.values) : o.values)
                    if (std::ranges::find(items, v) == items.end()) items.push_back(v);
            }
            // Removal clears the value from every list it is in.
            if (o.remove->parsed()) {
                for (const std::string& v : o.values) {
                    std::erase(items, v);
                    if (list.folders) std::erase(items, absolute_path(v));
                }
            }
            // Every list is sent, with unchanged lists as they were read.
            args[list.argument] = items;
        }
        // From here on, `answer` is the answer of set_user_rules, and that answer is what gets
        // printed.
        answer = call("set_user_rules", args);
        if (!answer) return 1;
    }
    std::string problem = text_at(*answer, "problem");
    // A reported problem goes to standard error, but the rules are still printed and the exit
    // status stays 0.
    if (!problem.empty()) print_error(problem);
    std::string out = o.json ? answer_text(*answer) : rules_text(*answer);
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

}  // namespace pelmora::cli
