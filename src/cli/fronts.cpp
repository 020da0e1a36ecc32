/*
 * Registers the subcommands meant for people on a CLI11 app and keeps every option they bind in
 * one FrontOptions. After parsing, it runs the one subcommand that was given. Each scan front
 * turns its options into a JSON argument object. run_front sends that object through run_command,
 * draws a progress line from scan_progress events, and prints the reply as text, JSON or CSV on
 * standard output. clean instead checks its paths, asks for confirmation, calls delete_files and
 * remembers what went to the Trash. refuse_options_naming_files works on the raw words before
 * parsing; run comes after parsing.
 */
#include "cli/fronts.hpp"

#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "cli/clean_record.hpp"
#include "cli/command_run.hpp"
#include "cli/front_common.hpp"
#include "cli/json_fields.hpp"
#include "cli/option_words.hpp"
#include "cli/progress_line.hpp"
#include "cli/reports.hpp"
#include "cli/rules_front.hpp"
#include "cli/size_text.hpp"
#include "cli/stop_signals.hpp"
#include "cli/terminal_text.hpp"
#include "cli/usage_changes.hpp"
#include "history/scan_history.hpp"
#include "platform/console.hpp"
#include "platform/os_error.hpp"

namespace pelmora::cli {

namespace {

// Appended to the help of both --min-size options; the value itself is converted by parse_size in
// run, so a bad size is reported before any command starts.
constexpr const char* kSizeHelp =
    "bytes, or a number with a decimal unit: K, M, G, T (1K = 1000 bytes, the units sizes are printed in); "
    "e.g. 500K, 100M, 1.5G";

using TextOf = std::string (*)(const Json&);

// Picked in run_front: --json wins over --csv, and --csv only counts when the front passes a CSV
// renderer; with a null one it falls back to text.
enum class Format { Text, Json, Csv };

}  // namespace

// A single set of fields that CLI11 writes into while parsing, shared by all subcommands: dir,
// min_size, json and csv are bound by several of them. The subcommand pointers let run and
// refuse_options_naming_files ask which one was named.
struct FrontOptions {
    CLI::App* junk = nullptr;
    CLI::App* dupes = nullptr;
    CLI::App* large = nullptr;
    CLI::App* usage = nullptr;
    CLI::App* volumes = nullptr;
    CLI::App* clean = nullptr;

    bool json = false;
    bool csv = false;
    std::vector<std::string> dirs;
    std::string dir;
    std::optional<std::string> min_size;
    // Checked by CLI11 to lie in 1 to 1000.
    uint32_t depth = 1;
    // Left empty unless -x or --cross-file-systems is given, so run can choose the default from
    // the folder.
    std::optional<bool> one_file_system;
    bool changes = false;
    // Sent to the command only when given, so the command's own default applies otherwise.
    std::optional<uint32_t> keep_scans;
    bool no_history = false;
    // Restricted to "size" or "change" by an IsMember check.
    std::string sort = "size";
    bool trash = false;
    bool permanent = false;
    bool yes = false;
    std::vector<std::string> paths;
    bool no_cache = false;
    RunRuleOptions run_rules;
    // Handed the same app in the constructor; run defers to it when none of the fronts here was
    // parsed.
    std::unique_ptr<RulesFront> rules;
};

namespace {

// The flags bind to the shared json and csv fields whichever subcommand adds them. With with_csv
// false, as for clean, only --json exists, and excludes makes CLI11 reject --json together with
// --csv.
void add_formats(CLI::App* sub, FrontOptions& o, bool with_csv) {
    auto* json = sub->add_flag("--json", o.json, "Print the command's JSON answer (as `pelmora call` does)");
    if (with_csv) {
        auto* csv =
            sub->add_flag("--csv", o.csv, "Print the list as CSV: a header row, sizes in bytes, full paths");
        json->excludes(csv);
    }
}

// Runs `command` and shows its answer; the scans run under the command
// line's own id so Ctrl+C stops them.
int run_front(const FrontOptions& o, const char* command, Json args, bool scan, TextOf text, TextOf csv) {
    // Only scans get the command line's scan id and the run-rule options; get_disk_info is called
    // with scan false and gets neither.
    if (scan) args["scanId"] = own_scan_id();
    if (scan) add_run_rules(args, o.run_rules);
    ProgressLine progress(stderr);
    // Every event other than scan_progress is ignored.
    EventSink events = [&progress](const std::string& name, const Json& payload) {
        if (name == "scan_progress") progress.show(payload);
    };
    std::optional<Reply> reply = run_command(command, args, events);
    // The progress line is erased before anything else is written, so an error or the answer never
    // starts mid-line.
    progress.clear();
    // Checked before the reply, so an interrupted scan exits with kStoppedExit and prints no
    // partial answer.
    if (stop_signalled()) return kStoppedExit;
    // No reply at all means the registry has no command by that name, a usage-level failure (2); a
    // command that ran and failed gives 1 below.
    if (!reply) {
        print_error(std::string("no command ") + command);
        return 2;
    }
    if (!*reply) {
        print_error(reply->error());
        return 1;
    }
    const Format format = o.json ? Format::Json : (o.csv && csv ? Format::Csv : Format::Text);
    std::string out = format == Format::Json  ? answer_text(**reply)
                      : format == Format::Csv ? csv(**reply)
                                              : text(**reply);
    // Written with fwrite, so the string's size, not a terminating NUL, bounds what is printed.
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

// Asks on the terminal; off a terminal there is no one to ask, and nothing
// is removed unless --yes said so beforehand.
std::optional<int> refuse_unconfirmed(const FrontOptions& o, const std::vector<std::string>& paths,
                                      bool to_trash) {
    // With --yes nothing is asked and no terminal is needed.
    if (o.yes) return std::nullopt;
    // Both must be terminals: the question goes to standard error and the answer is read from the
    // terminal. Otherwise the status is 2 and nothing has been removed yet.
    if (!platform::is_terminal(stdin) || !platform::is_terminal(stderr)) {
        print_error(
            "clean asks before it removes anything, and there is no terminal to ask on; "
            "add --yes to remove without asking");
        return 2;
    }
    // For example, two paths without --permanent give "Move to the Trash these 2 items?".
    std::fprintf(stderr, "%s these %zu item%s?\n", to_trash ? "Move to the Trash" : "Delete permanently",
                 paths.size(), paths.size() == 1 ? "" : "s");
    for (const std::string& path : paths)
        std::fprintf(stderr, "  %s\n", shown(path, Output::Terminal).c_str());
    std::fprintf(stderr, "[y/N] ");
    std::fflush(stderr);
    std::optional<std::string> line = platform::read_terminal_line();
    // Only "y", "Y" and "yes" go ahead. An empty line, a failed read or any other answer refuses,
    // with status 1.
    if (line && (*line == "y" || *line == "Y" || *line == "yes")) return std::nullopt;
    std::fprintf(stderr, "Nothing was removed.\n");
    return 1;
}

// A path that is not there is a failure, as it is for `rm`: delete_files
// itself passes over paths that vanished since the interface listed them.
std::optional<std::string> missing_error(const std::string& path) {
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link still counts as present and the
    // link itself is what gets removed.
    if (std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return std::nullopt;
    // When no error code was set, ENOENT is used for the message.
    return path + ": " + platform::os_error_text(ec ? ec.value() : ENOENT);
}

// Resolves and checks every path before asking once for all of them. Missing paths never reach
// delete_files, and they are reported both on standard error and in the JSON answer.
int run_clean(const FrontOptions& o) {
    const bool to_trash = !o.permanent;
    std::vector<std::string> paths;
    Json failed = Json::array();
    // Each path is made absolute first, so refusals that compare whole paths see "." or "../x"
    // resolved.
    for (const std::string& given : o.paths) {
        std::string path = absolute_path(given);
        if (auto error = missing_error(path))
            failed.push_back(*error);
        else
            paths.push_back(path);
    }
    // Missing paths are reported before the question, so the user sees them before confirming the
    // rest.
    for (const Json& failure : failed) print_error("could not remove " + failure.get<std::string>());
    // The answer used when no given path exists: zero counts, and no question asked and no command
    // run.
    Json answer{{"deleted_count", 0}, {"deleted_size", 0}, {"failed", Json::array()}};
    if (!paths.empty()) {
        if (auto refused = refuse_unconfirmed(o, paths, to_trash)) return *refused;
        std::optional<Reply> reply =
            run_command("delete_files", Json{{"paths", paths}, {"toTrash", to_trash}}, EventSink{});
        // A missing command and a failed reply both end with status 1, and nothing is remembered
        // for restore.
        if (!reply || !*reply) {
            print_error(reply ? reply->error() : "no command delete_files");
            return 1;
        }
        answer = **reply;
        // Kept for `pelmora restore --last`.
        if (to_trash) {
            std::string problem = remember_clean(strings_at(answer, "trashed"));
            if (!problem.empty()) print_error(problem);
        }
        for (const Json& failure : list_at(answer, "failed"))
            print_error("could not remove " + failure.get<std::string>());
    }
    // The JSON answer names every path that was not removed, the missing ones first.
    for (const Json& failure : list_at(answer, "failed")) failed.push_back(failure);
    answer["failed"] = failed;
    // Without --json, nothing goes to standard output when every path was missing; the errors on
    // standard error say it all.
    std::string out = o.json ? answer_text(answer) : paths.empty() ? "" : clean_text(answer, to_trash);
    std::fwrite(out.data(), 1, out.size(), stdout);
    // Status 1 when any path was missing or could not be removed, even if the others were removed.
    return failed.empty() ? 0 : 1;
}

}  // namespace

Fronts::Fronts(CLI::App& app) : options_(std::make_unique<FrontOptions>()) {
    FrontOptions& o = *options_;

    o.junk = app.add_subcommand("junk", "List junk (caches, logs, the Trash, package caches) by category");
    add_formats(o.junk, o, true);
    add_run_rule_options(o.junk, o.run_rules, false);
    o.junk->footer("Example:\n  pelmora junk\n  pelmora junk --csv > junk.csv");

    o.dupes = app.add_subcommand("dupes", "Find files with identical content");
    o.dupes->add_option("DIR", o.dirs,
                        "Folders to search (default: Downloads, Documents, Desktop, Pictures, "
                        "Videos and Music of the home folder)");
    // Kept as text here; run parses it, so the same parser and messages serve dupes and large.
    o.dupes->add_option("--min-size", o.min_size,
                        std::string("Smallest file size to compare (default 1 KiB): ") + kSizeHelp);
    o.dupes->add_flag("--no-cache", o.no_cache,
                      "Read every file again, without the fingerprints remembered from earlier scans "
                      "(and remember none)");
    add_formats(o.dupes, o, true);
    add_run_rule_options(o.dupes, o.run_rules, true);
    o.dupes->footer("Example:\n  pelmora dupes ~/Pictures --min-size 1M");

    o.large = app.add_subcommand("large", "List the largest files");
    o.large->add_option("DIR", o.dir, "Folder to search (default: the home folder and the user folders)");
    o.large->add_option(
        "--min-size", o.min_size,
        std::string("Smallest file size to list (default 100 MiB = 104.86 MB): ") + kSizeHelp);
    add_formats(o.large, o, true);
    add_run_rule_options(o.large, o.run_rules, false);
    o.large->footer("Example:\n  pelmora large --min-size 1G\n  pelmora large /srv --min-size 500M --csv");

    o.usage = app.add_subcommand("usage", "Show what takes space in a folder, largest first");
    o.usage->add_option("DIR", o.dir, "Folder to measure (default: the current folder)");
    // Values outside 1 to 1000 are rejected by CLI11 before run is reached.
    o.usage->add_option("--depth", o.depth, "Levels of folders to list (default 1)")
        ->check(CLI::Range(1u, 1000u));
    // The "!" form is CLI11's negation: -x sets the optional to true, --cross-file-systems sets it
    // to false, and giving neither leaves it empty.
    o.usage->add_flag("-x,--one-file-system,!--cross-file-systems", o.one_file_system,
                      "Leave out other file systems mounted below DIR (the default for /)");
    o.usage->add_flag(
        "--changes", o.changes,
        "Show what changed since the previous scan of DIR: a CHANGE column (+1.20 GB, -300.00 MB, "
        "new), and previous_size in --csv");
    o.usage
        ->add_option("--sort", o.sort,
                     "Order of each folder's entries: size (the default) or change (growth since the "
                     "previous scan, most first; shows the changes)")
        ->check(CLI::IsMember({"size", "change"}));
    // Capped at history::kMostScansKept by the Range check.
    auto* keep_scans =
        o.usage
            ->add_option(
                "--keep-scans", o.keep_scans,
                fmt::format("Summaries of DIR kept for --changes, the oldest forgotten first (1 to {}, "
                            "default {})",
                            history::kMostScansKept, history::kDefaultScansKept))
            ->check(CLI::Range(1u, history::kMostScansKept));
    auto* no_history = o.usage->add_flag("--no-history", o.no_history,
                                         "Neither compare with earlier scans nor remember this one");
    // These conflicts are enforced by CLI11; --sort change against --no-history is a value, so run
    // checks it instead.
    no_history->excludes(keep_scans);
    no_history->excludes("--changes");
    add_formats(o.usage, o, true);
    add_run_rule_options(o.usage, o.run_rules, false);
    o.usage->footer(
        "Sizes are the lengths of the files (not the blocks they take up), each file counted once\n"
        "however many names it has, as `du -b` counts them. Links are not followed, and file systems\n"
        "that hold no files (proc, sysfs, tmpfs, ...) are left out. Each run is remembered (a summary\n"
        "in the cache folder, the last 10 per folder unless --keep-scans says otherwise) for --changes\n"
        "to compare with next time, unless --no-history is given; a run compares only with runs made\n"
        "with the same --depth, file systems and rules. `pelmora call clear_scan_history` forgets them.\n"
        "\nExample:\n"
        "  pelmora usage /var --depth 2\n  pelmora usage / -x --depth 1\n  pelmora usage ~ --changes --sort "
        "change");

    o.volumes =
        app.add_subcommand("volumes", "List the disks with their size, used and free space, as df does");
    add_formats(o.volumes, o, true);
    o.volumes->footer(
        "One row per local file system (a disk mounted at several places is listed once). USED is\n"
        "what is taken, AVAIL what an ordinary account can still fill, USE% the share of the two that\n"
        "is used, as df counts them; --json and --csv give the figures in bytes.\n\n"
        "Example:\n  pelmora volumes\n  pelmora volumes --csv");

    o.clean = app.add_subcommand("clean", "Move files and folders to the Trash, or delete them");
    // Required, so clean always has at least one path.
    o.clean->add_option("PATH", o.paths, "Files and folders to remove")->required();
    auto* trash = o.clean->add_flag("--trash", o.trash, "Move them to the Trash (the default)");
    auto* permanent = o.clean->add_flag("--permanent", o.permanent, "Delete them for good");
    // Only --permanent is read later: to_trash is simply its negation, so --trash just states the
    // default.
    trash->excludes(permanent);
    o.clean->add_flag("-y,--yes", o.yes, "Do not ask for confirmation");
    // clean offers --json but no --csv.
    add_formats(o.clean, o, false);
    o.rules = std::make_unique<RulesFront>(app);
    o.clean->footer(
        "System folders and home folders are always refused. So is what your saved rules leave alone\n"
        "(see `pelmora rules`): a path in or below an excluded folder, one whose name or a folder\n"
        "above it matches an excluded pattern, and a folder that holds an excluded folder. Each\n"
        "refused path is named with its reason (\"excluded by your rules\"), the status is 1, and\n"
        "the other paths are still removed. Without --yes, clean asks on the terminal first, and\n"
        "refuses when there is no terminal. A word read as an option that also names a file here\n"
        "is refused: write ./-y for the file named -y, or end the options with --.\n"
        "What went to the Trash comes back with `pelmora restore PATH...` or `pelmora restore --last`.\n\n"
        "Example:\n"
        "  pelmora clean ~/Downloads/old.iso\n  pelmora clean --permanent --yes ~/.cache/thumbnails\n"
        "  pelmora clean --yes -- *");
}

// Defaulted here, where FrontOptions is a complete type, as destroying the unique_ptr requires.
Fronts::~Fronts() = default;

std::optional<int> Fronts::refuse_options_naming_files(std::span<const std::string> words) const {
    const FrontOptions& o = *options_;
    // The program's own options take no values, so the first word that is
    // no option names the subcommand.
    auto named = std::ranges::find_if(words, [](const std::string& w) { return !w.starts_with("-"); });
    // When every word starts with "-", no subcommand was named and nothing is refused here.
    if (named == words.end()) return std::nullopt;
    // Only clean, dupes, large and usage take paths; junk and volumes are never checked.
    const bool takes_paths =
        std::ranges::any_of(std::initializer_list<const CLI::App*>{o.clean, o.dupes, o.large, o.usage},
                            [&](const CLI::App* sub) { return sub->check_name(*named); });
    if (!takes_paths) return std::nullopt;
    // For example, `pelmora clean *` in a folder holding a file named -y yields "-y" here, and the
    // command stops with 2 before parsing.
    std::optional<std::string> word = option_naming_a_file(words);
    if (!word) return std::nullopt;
    print_error(option_file_refusal(*word));
    return 2;
}

std::optional<int> Fronts::run() {
    const FrontOptions& o = *options_;
    std::optional<uint64_t> min_bytes;
    // --min-size is parsed once for whichever subcommand gave it; a bad value stops with 2 before
    // any command runs.
    if (o.min_size) {
        auto parsed = parse_size(*o.min_size);
        if (!parsed) {
            print_error(parsed.error());
            return 2;
        }
        min_bytes = *parsed;
    }
    // minSizeBytes is added only when --min-size was given, so the command's default applies
    // otherwise.
    auto with_min = [&](Json args) {
        if (min_bytes) args["minSizeBytes"] = *min_bytes;
        return args;
    };
    if (o.junk->parsed()) return run_front(o, "scan_junk_files", Json::object(), true, junk_text, junk_csv);
    if (o.dupes->parsed()) {
        Json args = Json::object();
        // Without DIR arguments no roots key is sent, and the command searches its default
        // folders.
        if (!o.dirs.empty()) {
            Json roots = Json::array();
            for (const std::string& d : o.dirs) roots.push_back(absolute_path(d));
            args["roots"] = roots;
        }
        // Sent only with --no-cache; otherwise the command's default is used.
        if (o.no_cache) args["rememberFingerprints"] = false;
        // Wrapped in a lambda because duplicates_text takes a defaulted second parameter, so it
        // cannot be converted to TextOf directly.
        return run_front(
            o, "scan_duplicate_files", with_min(args), true,
            [](const Json& answer) { return duplicates_text(answer); }, duplicates_csv);
    }
    if (o.large->parsed()) {
        Json args = Json::object();
        if (!o.dir.empty()) args["roots"] = Json::array({absolute_path(o.dir)});
        return run_front(o, "scan_large_files", with_min(args), true, large_files_text, large_files_csv);
    }
    if (o.usage->parsed()) {
        // An empty DIR means the current folder. It is made absolute so that comparing it with "/"
        // below and sending it as the path see the resolved form.
        const std::string dir = absolute_path(o.dir.empty() ? "." : o.dir);
        // `usage /` asks about the start-up disk: the volumes mounted on it are places of their own.
        const bool one_file_system = o.one_file_system.value_or(dir == "/");
        Json args{{"path", dir},
                  {"depth", o.depth},
                  {"oneFileSystem", one_file_system},
                  {"rememberScan", !o.no_history}};
        if (o.keep_scans) args["keepScans"] = *o.keep_scans;
        // Checked here, before any scan, because CLI11's excludes cannot express a conflict with
        // one value of --sort.
        if (o.no_history && o.sort == "change") {
            print_error("--sort change compares with the previous scan, which --no-history leaves out");
            return 2;
        }
        // --sort change renders with the change columns whether or not --changes was given,
        // ordering the answer by growth first.
        if (o.sort == "change")
            return run_front(
                o, "disk_usage", args, true,
                [](const Json& answer) { return usage_changes_text(sorted_by_change(answer)); },
                [](const Json& answer) { return usage_changes_csv(sorted_by_change(answer)); });
        if (o.changes) return run_front(o, "disk_usage", args, true, usage_changes_text, usage_changes_csv);
        return run_front(o, "disk_usage", args, true, usage_text, usage_csv);
    }
    // get_disk_info is no scan, so it gets no scan id, no run rules and no progress line.
    if (o.volumes->parsed())
        return run_front(o, "get_disk_info", Json::object(), false, volumes_text, volumes_csv);
    if (o.clean->parsed()) return run_clean(o);
    // Any other subcommand is the rules front's to run, and its answer is returned as it is.
    return o.rules->run();
}

}  // namespace pelmora::cli
