/*
 * Reads and writes the JSON settings file holding the three rule lists, under a lock file beside
 * it. read_settings does the shared work. A missing file gives empty rules, and a file that cannot
 * be read is flagged unreadable. A file that is not JSON, or whose lists are not lists of strings,
 * is renamed aside. Entries that fail checked_rules are dropped one by one. load_settings and
 * update_settings both take the lock before reading. update_settings then applies the caller's
 * change, replaces only the three rule keys in the whole document and writes it atomically. Each
 * problem met is stored in a mutex-guarded string that last_settings_problem returns.
 */
#include "rules/settings_file.hpp"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <chrono>
#include <mutex>

#include "logging/log.hpp"
#include "logging/path_hash.hpp"
#include "platform/atomic_file.hpp"
#include "platform/home.hpp"
#include "platform/name_glob.hpp"
#include "platform/os_error.hpp"
#include "platform/text.hpp"
#include "platform/xdg_dirs.hpp"
#include "rules/rule_checks.hpp"

namespace pelmora::rules {
namespace {

constexpr const char* kTarget = "pelmora_lib::rules";
constexpr const char* kFolders = "excluded_folders";
constexpr const char* kPatterns = "excluded_patterns";
constexpr const char* kReferences = "reference_folders";

// Shared by all threads of the process. It is set only when a read meets a problem or a write
// succeeds, so a clean read leaves the previous problem in place.
std::mutex problem_mutex;
std::string problem_seen;

void remember_problem(const std::string& problem) {
    std::lock_guard lock(problem_mutex);
    problem_seen = problem;
}

// For settings.json this gives settings.json.lock in the same folder. That lock file is untouched
// when settings.json is replaced or renamed aside.
std::filesystem::path lock_path(const std::filesystem::path& path) {
    return path.parent_path() / (path.filename().native() + ".lock");
}

// 20261217T083000Z, for the name of a file kept aside.
std::string utc_stamp() {
    // Flooring to whole seconds keeps fractions of a second out of the stamp.
    auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    return fmt::format("{:%Y%m%dT%H%M%SZ}", now);
}

// Why `document` cannot serve as the settings, or empty.
std::string shape_problem(const Json& document) {
    // A top-level array, string, number or null is refused as a whole.
    if (!document.is_object()) return "it does not hold a JSON object";
    for (const char* key : {kFolders, kPatterns, kReferences}) {
        // A missing key is fine and reads as an empty list; only a key that is present must be a
        // list of strings.
        if (!document.contains(key)) continue;
        const Json& list = document[key];
        if (!list.is_array()) return fmt::format("\"{}\" is not a list", key);
        for (const Json& item : list)
            if (!item.is_string()) return fmt::format("\"{}\" holds something other than text", key);
    }
    return {};
}

// Called only after shape_problem found nothing wrong, so every item is a string and
// get<std::string> does not fail.
std::vector<std::string> strings_at(const Json& document, const char* key) {
    std::vector<std::string> out;
    if (document.contains(key))
        for (const Json& item : document[key]) out.push_back(item.get<std::string>());
    return out;
}

// The rules of a well-formed document; entries no check would let in (the
// file edited by hand) are left out one by one and named.
UserRules usable_rules(const Json& document, std::string& problem) {
    UserRules given{strings_at(document, kFolders), strings_at(document, kPatterns),
                    strings_at(document, kReferences)};
    std::optional<std::string> home;
    if (auto h = platform::home_dir()) home = h->native();
    UserRules out;
    std::vector<std::string> ignored;
    // Checks each value alone, as a one-entry list of the member `list` points to. A bad entry
    // therefore costs only itself, and the normalised form that checked_rules returns is what gets
    // kept.
    auto keep = [&](std::vector<std::string> UserRules::*list, const std::string& value) {
        UserRules one;
        (one.*list).push_back(value);
        auto checked = checked_rules(one, home);
        if (!checked) {
            ignored.push_back(checked.error());
            return;
        }
        for (auto& v : (*checked).*list) (out.*list).push_back(std::move(v));
    };
    for (const auto& v : given.excluded_folders) keep(&UserRules::excluded_folders, v);
    for (const auto& v : given.excluded_patterns) keep(&UserRules::excluded_patterns, v);
    for (const auto& v : given.reference_folders) keep(&UserRules::reference_folders, v);
    // With two refused entries the problem reads "Rules of the settings file ignored: <first
    // error>; <second error>", and the other entries still load.
    if (!ignored.empty())
        problem = fmt::format("Rules of the settings file ignored: {}", fmt::join(ignored, "; "));
    return out;
}

// Moves an unusable file aside, so what it held is not lost to the next write.
std::string keep_aside(const std::filesystem::path& path, const std::string& reason) {
    const std::string stamp = utc_stamp();
    std::filesystem::path aside;
    // Starting at EEXIST makes the loop run at least once.
    int err = EEXIST;
    // Another file kept aside in the same second keeps its name too.
    for (int n = 0; err == EEXIST && n < 100; ++n) {
        aside = path;
        aside += ".bad-" + stamp + (n ? "-" + std::to_string(n) : "");
        err = platform::rename_aside(path, aside);
    }
    std::string problem;
    if (err != 0) {
        problem = fmt::format("The settings file {} cannot be used ({}), and it could not be kept aside: {}",
                              platform::lossy_utf8(path), reason, platform::os_error_text(err));
    } else {
        problem = fmt::format(
            "The settings file {} could not be used ({}); it was kept as {} and the rules "
            "start empty",
            platform::lossy_utf8(path), reason, platform::lossy_utf8(aside));
    }
    // The log holds only a hash of the path.
    LOG_WARN(kTarget, "Settings file kept aside", {"reason", reason},
             {"path_hash", logging::hash_path(path.native())});
    return problem;
}

// Usable includes a missing file. Unreadable means the read failed for a reason other than
// absence. KeptAside means the content was unusable, whether or not the rename worked.
enum class FileState { Usable, Unreadable, KeptAside };

// Reads the file; the caller holds the lock, since an unusable file is moved.
LoadedSettings read_settings(const std::filesystem::path& path, FileState& state) {
    LoadedSettings loaded;
    state = FileState::Usable;
    auto text = platform::read_small_file(path);
    // ENOENT is the first-run case: state Usable, empty rules, no problem.
    if (!text) {
        if (text.error() != ENOENT) state = FileState::Unreadable;
        loaded.unreadable = state == FileState::Unreadable;
        if (text.error() != ENOENT)
            loaded.problem = fmt::format("The settings file {} could not be read: {}",
                                         platform::lossy_utf8(path), platform::os_error_text(text.error()));
        return loaded;
    }
    // The non-throwing parse turns a syntax error into a discarded value instead of an exception.
    Json document = Json::parse(*text, nullptr, false);
    std::string reason = document.is_discarded() ? "it is not valid JSON" : shape_problem(document);
    if (!reason.empty()) {
        state = FileState::KeptAside;
        // Rules stay empty and document stays an empty object, so the next write starts a fresh
        // file.
        loaded.problem = keep_aside(path, reason);
        return loaded;
    }
    // Only a well-formed document becomes loaded.document, which carries its other keys into the
    // next rewrite.
    loaded.rules = usable_rules(document, loaded.problem);
    loaded.document = std::move(document);
    return loaded;
}

}  // namespace

std::optional<std::filesystem::path> settings_path() {
    auto config = platform::xdg_base_dir(platform::XdgBase::Config);
    // Null when there is no config base folder.
    if (!config) return std::nullopt;
    return *config / "pelmora" / "settings.json";
}

LoadedSettings load_settings(const std::filesystem::path& path) {
    // The lock is held for the read as well, because read_settings may rename the file.
    platform::FileLock lock(lock_path(path));
    FileState state;
    LoadedSettings loaded = read_settings(path, state);
    if (!loaded.problem.empty()) remember_problem(loaded.problem);
    return loaded;
}

Result<LoadedSettings> update_settings(const std::filesystem::path& path,
                                       const std::function<Result<UserRules>(const UserRules&)>& change) {
    platform::FileLock lock(lock_path(path));
    FileState state;
    LoadedSettings loaded = read_settings(path, state);
    if (!loaded.problem.empty()) remember_problem(loaded.problem);
    // A file that exists but cannot be read is not replaced blind: its other keys would be lost.
    if (state == FileState::Unreadable) return fail(loaded.problem);
    auto changed = change(loaded.rules);
    // If the change fails, nothing is written and the file stays as read.
    if (!changed) return fail(changed.error());
    // Only these three keys are replaced; every other key is written back as read. The text is
    // indented by two spaces and ends in a newline.
    loaded.document[kFolders] = changed->excluded_folders;
    loaded.document[kPatterns] = changed->excluded_patterns;
    loaded.document[kReferences] = changed->reference_folders;
    if (int err = platform::write_file_atomically(path, loaded.document.dump(2) + "\n"); err != 0)
        return fail(fmt::format("Could not save the settings file {}: {}", platform::lossy_utf8(path),
                                platform::os_error_text(err)));
    // The rules are replaced only after the write has succeeded.
    loaded.rules = std::move(*changed);
    LOG_INFO(kTarget, "Rules saved", {"excluded_folders", loaded.rules.excluded_folders.size()},
             {"excluded_patterns", loaded.rules.excluded_patterns.size()},
             {"reference_folders", loaded.rules.reference_folders.size()});
    // A file kept aside in this very write stays reported; its rules are gone from the new one.
    if (state != FileState::KeptAside) {
        loaded.problem.clear();
        remember_problem({});
    }
    return loaded;
}

std::string last_settings_problem() {
    std::lock_guard lock(problem_mutex);
    return problem_seen;
}

}  // namespace pelmora::rules
