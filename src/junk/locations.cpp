#include "junk/locations.hpp"

#include <algorithm>
#include <unordered_set>

#include "platform/dir_entries.hpp"
#include "platform/freedesktop_trash.hpp"

namespace pelmora::junk {
namespace fs = std::filesystem;

namespace {

// A path at or below `folder` (normal texts).
bool is_at_or_below(std::string_view path, std::string_view folder) {
    if (!path.starts_with(folder)) return false;
    return path.size() == folder.size() || folder == "/" || path[folder.size()] == '/';
}

// The base text joined with the suffix as text, as the macOS locations are
// written; no normalisation and no resolving of links.
fs::path joined(const fs::path& base, std::string_view suffix) {
    return fs::path(base.native() + std::string(suffix));
}

// A "*" component stands for every real folder (no link) at that place, in
// listing order: tools that name a folder after the user or a hash.
std::vector<fs::path> expand_stars(const fs::path& path) {
    std::vector<fs::path> done{fs::path()};
    for (const auto& part : path) {
        std::vector<fs::path> next;
        for (const auto& prefix : done) {
            if (part != "*") {
                next.push_back(prefix / part);
                continue;
            }
            auto listing = platform::list_dir(prefix, true);
            if (!listing) continue;
            for (const auto& entry : *listing) {
                auto candidate = prefix / entry.name;
                auto st = platform::stat_path(candidate, false);
                if (st && st->type == platform::EntryType::Directory) next.push_back(candidate);
            }
        }
        done = std::move(next);
    }
    return done;
}

std::vector<fs::path> paths_of(const Location& location, const Places& places) {
    auto under = [&](const std::optional<fs::path>& base) -> std::vector<fs::path> {
        if (!base) return {};
        return {joined(*base, location.suffix)};
    };
    switch (location.base) {
        case Base::Home:
            return {joined(places.home, location.suffix)};
        case Base::XdgCache:
            if (location.suffix.find("/*") != std::string_view::npos && places.xdg_cache)
                return expand_stars(joined(*places.xdg_cache, location.suffix));
            return under(places.xdg_cache);
        case Base::XdgData:
            return under(places.xdg_data);
        case Base::XdgConfig:
            return under(places.xdg_config);
        case Base::System:
            return {places.system_root == "/" ? fs::path(location.suffix)
                                              : joined(places.system_root, location.suffix)};
        case Base::OwnLogs:
            return {places.own_logs};
        case Base::VolumeTrash: {
            std::vector<fs::path> out;
            for (auto& dir : platform::volume_trash_dirs(places.volumes, places.uid))
                out.push_back(dir / "files");
            return out;
        }
    }
    return {};
}

// Run by an ordinary account, the per-user places are that account's: an
// entry another account made there (in a shared cache, or in a base that was
// pointed elsewhere) is not the user's to remove. Root is often started with
// the user's HOME (sudo keeps it), so it takes every entry.
bool own_entries_only(const Location& location, const Places& places) {
    return location.owned_only || (location.base != Base::System && places.uid != 0);
}

}  // namespace

bool owner_allows(const ResolvedLocation& location, const fs::path& entry) {
    return !location.owner || platform::owner_of(entry) == *location.owner;
}

std::string normal_text(std::string_view path) {
    std::string text = fs::path(path).lexically_normal().native();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

bool Claims::is_location(const std::string& normal) const {
    return std::ranges::find(locations_, normal) != locations_.end();
}

bool Claims::taken_elsewhere(std::string_view path, std::string_view own_location) const {
    for (const auto& location : locations_)
        if (location != own_location && is_at_or_below(location, path)) return true;
    for (const auto& reserved : reserved_)
        if (is_at_or_below(reserved, path)) return true;
    return false;
}

ScanPlan plan_scan(const std::vector<CatalogueEntry>& entries, const Places& places) {
    ScanPlan plan;
    std::unordered_set<std::string> seen;
    for (const auto& entry : entries) {
        auto& resolved = plan.locations.emplace_back();
        for (const auto& location : entry.locations) {
            for (auto& path : paths_of(location, places)) {
                auto normal = normal_text(path.native());
                if (!seen.insert(normal).second) continue;
                plan.claims.add_location(normal);
                std::optional<uint32_t> owner;
                if (own_entries_only(location, places)) owner = places.uid;
                resolved.push_back({.path = std::move(path), .take = location.take, .owner = owner});
            }
        }
    }
    if (places.xdg_cache)
        plan.claims.add_reserved(normal_text((*places.xdg_cache / kOwnCacheFolderName).native()));
    return plan;
}

}  // namespace pelmora::junk
