#pragma once
// The junk catalogue: the fixed, ordered table of the thirteen kinds of
// reclaimable data, with where and how the scan looks for each. The scan reads
// it in order; the order decides how categories and items of equal size rank.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace pelmora::junk {

enum class Method {
    Children,         // every direct child of each location is an item
    LanguageFolders,  // removable .lproj folders below the location
    CacheFolders,     // large Cache/Caches folders two or three levels down
    Docker,           // asks the docker tool, no location
};

enum class Presence {
    Always,
    WhenNonEmpty,       // only when the category's size is above 0
    WhenDockerAnswers,  // only when the docker probe succeeds
    // Folders only macOS has: always present there; on this build, which
    // has no such folders of its own, only when something was found.
    MacOnly,
};

// The folder a location's suffix is appended to.
enum class Base {
    Home,         // the home folder's own bytes, as the macOS locations are written
    XdgCache,     // $XDG_CACHE_HOME, else ~/.cache
    XdgData,      // $XDG_DATA_HOME, else ~/.local/share
    XdgConfig,    // $XDG_CONFIG_HOME, else ~/.config
    System,       // the suffix is a whole absolute path
    OwnLogs,      // the program's own log folder (no suffix)
    VolumeTrash,  // "files" of the user's Trash folder on each mounted volume (no suffix)
};

enum class Take {
    Children,  // every direct child of the location is an item
    Whole,     // the location itself is the one item
};

struct Location {
    Base base = Base::Home;
    std::string_view suffix;
    Take take = Take::Children;
    // Only entries the running user owns (shared folders of the system).
    bool owned_only = false;
    // Where the tool that fills the folder documents it.
    std::string_view source = {};
};

struct CatalogueEntry {
    std::string_view id;
    std::string_view name;
    std::string_view description;
    std::string_view icon;
    bool safe_to_delete = false;
    Method method = Method::Children;
    // In scanning order. A path is listed in one category only: where one
    // location holds another (of any category), the inner one keeps it.
    std::vector<Location> locations;
    Presence presence = Presence::Always;
};

const std::vector<CatalogueEntry>& catalogue();

// Language-folder walk: depth 0 (the location) to this depth inclusive.
inline constexpr int kLanguageMaxDepth = 5;

// Exact, case-sensitive names of the localisations offered for removal.
// English, Base and every language not listed here stay untouched.
inline constexpr std::array<std::string_view, 32> kLanguageFolderNames = {
    "de.lproj",      "fr.lproj", "es.lproj",    "it.lproj", "ja.lproj", "ko.lproj", "zh-Hans.lproj",
    "zh-Hant.lproj", "pt.lproj", "pt-BR.lproj", "nl.lproj", "ru.lproj", "pl.lproj", "tr.lproj",
    "ar.lproj",      "th.lproj", "sv.lproj",    "da.lproj", "fi.lproj", "nb.lproj", "el.lproj",
    "he.lproj",      "hu.lproj", "cs.lproj",    "sk.lproj", "uk.lproj", "hr.lproj", "ca.lproj",
    "ro.lproj",      "vi.lproj", "id.lproj",    "ms.lproj",
};

bool is_removable_language_folder(std::string_view name);

// Cache-folder walk: only entries at these depths below the location.
inline constexpr int kCacheMinDepth = 2;
inline constexpr int kCacheMaxDepth = 3;
// Lower-cased folder names that count as caches.
inline constexpr std::array<std::string_view, 2> kCacheFolderNames = {"cache", "caches"};
// A cache folder is listed only when strictly larger than this (decimal bytes).
inline constexpr uint64_t kCacheListedAbove = 1'000'000;
// Browser-engine dictionaries live in folders named Cache but are not caches.
inline constexpr std::string_view kCacheExcludedText = "Shared Dictionary";

// The program's own support folder is never offered for removal.
inline constexpr std::string_view kOwnSupportFolderText = "/Application Support/Pelmora";
// Nor its own folder in the XDG cache folder.
inline constexpr std::string_view kOwnCacheFolderName = "pelmora";

}  // namespace pelmora::junk
