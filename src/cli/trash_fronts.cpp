/*
 * Registers the `restore` and `trash` subcommands with CLI11 into one shared options struct; run()
 * then dispatches to whichever was parsed. restore takes paths, which are made absolute, or
 * --last, which uses the trashed paths of the last clean record. It sends them to
 * restore_from_trash, drops the restored ones from the record and names each failure on standard
 * error. trash prints the list_trash answer as JSON, as CSV or as a table. Both read the same
 * `json` field.
 */
#include "cli/trash_fronts.hpp"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/clean_record.hpp"
#include "cli/command_run.hpp"
#include "cli/front_common.hpp"
#include "cli/json_fields.hpp"
#include "cli/trash_reports.hpp"

namespace pelmora::cli {

// Both subcommands bind their --json flag to the same `json` field.
struct TrashFrontOptions {
    CLI::App* restore = nullptr;
    CLI::App* trash = nullptr;
    bool json = false;
    bool csv = false;
    bool last = false;
    std::vector<std::string> paths;
};

namespace {

void write_out(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
}

// The command's answer; nothing when it failed, after saying why.
std::optional<Json> answer_of(const char* command, const Json& args) {
    std::optional<Reply> reply = run_command(command, args, EventSink{});
    if (!reply || !*reply) {
        print_error(reply ? reply->error() : std::string("no command ") + command);
        return std::nullopt;
    }
    return **reply;
}

int run_restore(const TrashFrontOptions& o) {
    // Exit status 2 marks a usage mistake, apart from the 1 used for failures. CLI11 already
    // refuses paths together with --last.
    if (!o.last && o.paths.empty()) {
        print_error("restore needs the paths to put back, or --last");
        return 2;
    }
    std::vector<std::string> paths;
    if (o.last) {
        // Two outcomes are kept apart: the record could not be read (an error), or there is no
        // record with anything left to restore (an empty optional).
        auto record = last_clean();
        if (!record) {
            print_error(record.error());
            return 1;
        }
        if (!*record) {
            print_error(
                "nothing to restore: no `pelmora clean --trash` is on record, or all it moved has been "
                "restored");
            return 1;
        }
        // The recorded paths are used as stored, without absolute_path.
        paths = (*record)->trashed;
    } else {
        for (const std::string& given : o.paths) paths.push_back(absolute_path(given));
    }
    std::optional<Json> answer = answer_of("restore_from_trash", Json{{"paths", paths}});
    if (!answer) return 1;
    // Restored paths leave the record, so a later --last does not ask for them again.
    forget_restored(strings_at(*answer, "restored"));
    const Json& failed = list_at(*answer, "failed");
    // Failures go to standard error, and the answer is still printed on stdout.
    for (const Json& failure : failed) print_error("could not restore " + failure.get<std::string>());
    write_out(o.json ? answer_text(*answer) : restore_text(*answer));
    // A single failure makes the status 1, even when other items came back.
    return failed.empty() ? 0 : 1;
}

int run_trash(const TrashFrontOptions& o) {
    std::optional<Json> answer = answer_of("list_trash", Json::object());
    if (!answer) return 1;
    write_out(o.json ? answer_text(*answer) : o.csv ? trash_csv(*answer) : trash_text(*answer));
    return 0;
}

}  // namespace

TrashFronts::TrashFronts(CLI::App& app) : options_(std::make_unique<TrashFrontOptions>()) {
    TrashFrontOptions& o = *options_;

    o.restore = app.add_subcommand("restore", "Put files and folders back from the Trash");
    auto* paths = o.restore->add_option(
        "PATH", o.paths, "Where the items were: the most recent Trash entry of each goes back there");
    auto* last =
        o.restore->add_flag("--last", o.last, "Put back everything the last `pelmora clean --trash` moved");
    paths->excludes(last);
    o.restore->add_flag("--json", o.json, "Print the command's JSON answer (as `pelmora call` does)");
    o.restore->footer(
        "Nothing is put back over a file or folder that is there now. The exit status is 1 when\n"
        "something could not be restored; each such path is named on standard error.\n\n"
        "Example:\n  pelmora restore ~/Downloads/old.iso\n  pelmora restore --last");

    o.trash = app.add_subcommand("trash", "List what is in the Trash, newest first");
    auto* json =
        o.trash->add_flag("--json", o.json, "Print the command's JSON answer (as `pelmora call` does)");
    auto* csv =
        o.trash->add_flag("--csv", o.csv, "Print the list as CSV: a header row, sizes in bytes, full paths");
    // --json and --csv cannot be given together. With neither, the answer is printed as a table.
    json->excludes(csv);
    o.trash->footer(
        "Lists the home folder's Trash and the Trash folders of the other disks: when each item was\n"
        "moved, its size and the path it came from, which `pelmora restore` takes.\n\n"
        "Example:\n  pelmora trash\n  pelmora restore \"$(pelmora trash --json | jq -r '.[0].path')\"");
}

TrashFronts::~TrashFronts() = default;

std::optional<int> TrashFronts::run() {
    const TrashFrontOptions& o = *options_;
    // restore is checked first; nullopt means neither subcommand was given.
    if (o.restore->parsed()) return run_restore(o);
    if (o.trash->parsed()) return run_trash(o);
    return std::nullopt;
}

}  // namespace pelmora::cli
