#pragma once
// The catalogue's locations turned into the paths of one scan, and the rule
// that keeps a path in one category only.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "junk/catalogue.hpp"

namespace pelmora::junk {

// Where the bases of the locations are for this scan.
struct Places {
    std::filesystem::path home;
    std::optional<std::filesystem::path> xdg_cache;
    std::optional<std::filesystem::path> xdg_data;
    std::optional<std::filesystem::path> xdg_config;
    std::filesystem::path own_logs;
    // What System locations are read below ("/" outside tests).
    std::filesystem::path system_root = "/";
    // Mount points of the volumes whose Trash folders are read.
    std::vector<std::string> volumes;
    uint32_t uid = 0;
};

struct ResolvedLocation {
    std::filesystem::path path;
    Take take = Take::Children;
    std::optional<uint32_t> owner;  // only entries this user owns
};

// Whether `entry`, found at `location`, may be listed as far as its owner goes.
bool owner_allows(const ResolvedLocation& location, const std::filesystem::path& entry);

// The lexical normal form without a trailing slash: how paths are compared.
std::string normal_text(std::string_view path);

// Every path that a location of some category names, and our own folders.
// A path is left out of a listing when it is, or holds, one of them (other
// than the location being listed): the more specific location keeps it.
class Claims {
public:
    void add_location(std::string normal) { locations_.push_back(std::move(normal)); }
    void add_reserved(std::string normal) { reserved_.push_back(std::move(normal)); }
    bool is_location(const std::string& normal) const;
    // `path` met while listing or walking `own_location` (both normal text).
    bool taken_elsewhere(std::string_view path, std::string_view own_location) const;

private:
    std::vector<std::string> locations_;
    std::vector<std::string> reserved_;
};

struct ScanPlan {
    // One list per catalogue entry, in catalogue order. A path named by an
    // earlier location (of any entry) is not repeated.
    std::vector<std::vector<ResolvedLocation>> locations;
    Claims claims;
};

ScanPlan plan_scan(const std::vector<CatalogueEntry>& entries, const Places& places);

}  // namespace pelmora::junk
