/*
 * Keeps the last trash clean as a JSON file in the XDG state folder. remember_clean replaces the
 * record, last_clean reads and checks it, and forget_restored takes restored paths out of it. Once
 * no paths are left, forget_restored deletes the file.
 */
#include "cli/clean_record.hpp"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <set>
#include <sstream>

#include "base/json_text.hpp"
#include "cleanup/trash_info_file.hpp"
#include "platform/os_error.hpp"
#include "platform/replace_file.hpp"
#include "platform/xdg_dirs.hpp"

namespace pelmora::cli {
namespace {

// A bigger file is called damaged without being parsed.
constexpr size_t kRecordLimit = 64 * 1024 * 1024;  // far above any real clean

std::string write_record(const std::filesystem::path& file, const CleanRecord& record) {
    Json j{{"date", record.date}, {"trashed", record.trashed}};
    const std::string text = j.dump(1, ' ', false, Json::error_handler_t::replace) + "\n";
    // A failed write is returned as text for the caller to show; nothing throws.
    if (int err = platform::replace_file(file, text); err != 0)
        return "could not keep the record of this clean in " + file.native() + " (" +
               platform::os_error_text(err) + "); `pelmora restore --last` will not find it";
    return {};
}

}  // namespace

std::optional<std::filesystem::path> clean_record_path() {
    auto state = platform::xdg_base_dir(platform::XdgBase::State);
    if (!state) return std::nullopt;
    return *state / "pelmora" / "last-clean.json";
}

std::string remember_clean(const std::vector<std::string>& trashed) {
    // An empty list leaves any earlier record in place.
    if (trashed.empty()) return {};
    auto file = clean_record_path();
    if (!file) return "no home folder to keep the record of this clean in";
    return write_record(*file, {cleanup::deletion_date(std::chrono::system_clock::now()), trashed});
}

Result<std::optional<CleanRecord>> last_clean() {
    auto file = clean_record_path();
    if (!file) return std::optional<CleanRecord>();
    std::ifstream in(*file, std::ios::binary);
    if (!in) {
        std::error_code ec;
        // symlink_status makes a dangling link count as present, so it is reported as unreadable;
        // only a missing file means no record.
        if (!std::filesystem::exists(std::filesystem::symlink_status(*file, ec)))
            return std::optional<CleanRecord>();
        return fail("the record of the last clean, " + file->native() + ", cannot be read");
    }
    std::ostringstream text;
    text << in.rdbuf();
    const std::string damaged = "the record of the last clean, " + file->native() + ", is damaged";
    if (text.str().size() > kRecordLimit) return fail(damaged);
    auto parsed = parse_outside_json(text.str());
    if (!parsed || !parsed->is_object()) return fail(damaged);
    CleanRecord record;
    // A missing or non-string date leaves it empty, but "trashed" must be an array of strings or
    // the whole record is damaged.
    if (auto date = parsed->find("date"); date != parsed->end() && date->is_string())
        record.date = date->get<std::string>();
    auto trashed = parsed->find("trashed");
    if (trashed == parsed->end() || !trashed->is_array()) return fail(damaged);
    for (const Json& path : *trashed) {
        if (!path.is_string()) return fail(damaged);
        record.trashed.push_back(path.get<std::string>());
    }
    return std::optional<CleanRecord>(std::move(record));
}

void forget_restored(const std::vector<std::string>& restored) {
    if (restored.empty()) return;
    auto record = last_clean();
    auto file = clean_record_path();
    // A record that is missing, unreadable, or has no path for it is left alone, and the error is
    // dropped.
    if (!record || !*record || !file) return;
    const std::set<std::string> back(restored.begin(), restored.end());
    // If no listed path was restored, the file is not rewritten.
    if (std::erase_if((*record)->trashed, [&](const std::string& path) { return back.contains(path); }) == 0)
        return;
    if ((*record)->trashed.empty()) {
        std::error_code ec;
        // Removal errors are ignored.
        std::filesystem::remove(*file, ec);
        return;
    }
    // A write failure here is not reported.
    write_record(*file, **record);
}

}  // namespace pelmora::cli
