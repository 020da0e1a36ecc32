#include "cleanup/trash_entries.hpp"

#include <optional>
#include <string_view>

#include "cleanup/protected_paths.hpp"
#include "cleanup/trash_info_file.hpp"
#include "platform/dir_entries.hpp"

namespace pelmora::cleanup {
namespace {

constexpr size_t kInfoLimit = 64 * 1024;  // a real info file is a few hundred bytes

std::optional<std::string> original_of(const platform::OpenTrash& trash, const std::string& recorded) {
    if (recorded.front() == '/') return normalise_absolute(recorded);
    return normalise_absolute((trash.base / recorded).native());
}

}  // namespace

std::vector<TrashEntry> read_trash_entries(const platform::OpenTrash& trash) {
    std::vector<TrashEntry> out;
    auto listing = platform::list_dir(trash.info.get());
    if (!listing) return out;
    for (const auto& file : *listing) {
        if (!file.name.ends_with(kInfoSuffix) || file.name.size() == kInfoSuffix.size()) continue;
        auto text = platform::read_small_file_at(trash.info.get(), file.name, kInfoLimit);
        auto info = text ? parse_trash_info(*text) : std::nullopt;
        auto original = info ? original_of(trash, info->path) : std::nullopt;
        if (!original) continue;
        out.push_back(
            TrashEntry{.name = file.name.substr(0, file.name.size() - kInfoSuffix.size()),
                       .original = std::move(*original),
                       .deletion_date = info->deletion_date,
                       .info_time = platform::modified_ns_at(trash.info.get(), file.name).value_or(0)});
    }
    return out;
}

}  // namespace pelmora::cleanup
