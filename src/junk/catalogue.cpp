#include "junk/catalogue.hpp"

#include <algorithm>

namespace pelmora::junk {

namespace {

// A macOS location: the home folder's path with the suffix appended.
Location home(std::string_view suffix, std::string_view source = {}) {
    return {.base = Base::Home, .suffix = suffix, .source = source};
}

Location at(Base base, std::string_view suffix, std::string_view source) {
    return {.base = base, .suffix = suffix, .source = source};
}

Location whole(Location location) {
    location.take = Take::Whole;
    return location;
}

}  // namespace

const std::vector<CatalogueEntry>& catalogue() {
    static const std::vector<CatalogueEntry> table = {
        {
            .id = "user_cache",
            .name = "User Cache Files",
            .description = "Temporary data that apps store to speed up loading times, like images, web "
                           "pages, and downloaded content. Apps automatically recreate these files when "
                           "needed, though first launches may be slightly slower after deletion.",
            .icon = "\U0001F5C4\uFE0F",
            .safe_to_delete = true,
            .method = Method::Children,
            .locations =
                {
                    home("/Library/Caches"),
                    at(Base::XdgCache, "", "XDG Base Directory: the user's cache folder"),
                },
            .presence = Presence::Always,
        },
        {
            .id = "user_logs",
            .name = "User Log Files",
            .description = "Diagnostic records that apps create to track errors, crashes, and activity. "
                           "Useful for troubleshooting but safe to delete once issues are resolved. New logs "
                           "are created automatically as apps run.",
            .icon = "\U0001F4CB",
            .safe_to_delete = true,
            .method = Method::Children,
            .locations =
                {
                    home("/Library/Logs"),
                    whole(at(Base::OwnLogs, "", "our own log folder: offered as its rotated logs only")),
                    at(Base::XdgData, "/xorg", "Xorg run without root logs to $XDG_DATA_HOME/xorg"),
                    whole(at(Base::Home, "/.xsession-errors.old",
                             "the X session start-up keeps the previous session's errors here")),
                },
            .presence = Presence::Always,
        },
        {
            .id = "trash",
            .name = "Trash",
            .description = "Files you've previously moved to the Trash but haven't permanently deleted yet. "
                           "Emptying the Trash permanently removes these files and frees up disk space. Make "
                           "sure you don't need anything before emptying.",
            .icon = "\U0001F5D1\uFE0F",
            .safe_to_delete = true,
            .method = Method::Children,
            .locations =
                {
                    home("/.Trash"),
                    at(Base::XdgData, "/Trash/files", "freedesktop Trash: the home Trash"),
                    at(Base::VolumeTrash, "",
                       "freedesktop Trash: <top>/.Trash/<uid>/files and <top>/.Trash-<uid>/files"),
                },
            .presence = Presence::Always,
        },
        {
            .id = "ios_backups",
            .name = "iOS Device Backups",
            .description =
                "Complete backups of iPhones and iPads created when you sync with your Mac. These can be "
                "very large (10-50+ GB per device). Only delete if you have current backups in iCloud, or if "
                "these are for devices you no longer own. Cannot be recovered once deleted.",
            .icon = "\U0001F4F1",
            .safe_to_delete = false,
            .method = Method::Children,
            .locations = {home("/Library/Application Support/MobileSync/Backup")},
            .presence = Presence::MacOnly,
        },
        {
            .id = "mail_attachments",
            .name = "Mail Attachments",
            .description =
                "Files downloaded from email attachments through Apple Mail. These are copies saved to your "
                "Mac when you open attachments. The original files remain in your emails and can be "
                "re-downloaded, but check for any important documents you may have saved only here.",
            .icon = "\U0001F4CE",
            .safe_to_delete = false,
            .method = Method::Children,
            .locations =
                {
                    home("/Library/Mail Downloads"),
                    home("/Library/Containers/com.apple.mail/Data/Library/Mail Downloads"),
                },
            .presence = Presence::MacOnly,
        },
        {
            .id = "document_versions",
            .name = "Document Versions",
            .description =
                "Automatic snapshots of documents saved by macOS, allowing you to revert to previous "
                "versions using File > Revert To. If you've made significant changes to important documents "
                "and might need to recover earlier versions, keep these. Otherwise safe to delete.",
            .icon = "\U0001F4DA",
            .safe_to_delete = false,
            .method = Method::Children,
            .locations =
                {
                    home("/Library/Containers/com.apple.documentVersions"),
                    home("/.DocumentRevisions-V100"),
                },
            .presence = Presence::MacOnly,
        },
        {
            .id = "language_files",
            .name = "Language Files",
            .description =
                "Translation files that allow apps to display in different languages. If you only use "
                "English, these extra language files (German, French, Japanese, etc.) are unused. Removing "
                "them doesn't affect app functionality\u2014apps will continue working in English.",
            .icon = "\U0001F30D",
            .safe_to_delete = true,
            .method = Method::LanguageFolders,
            .locations = {home("/Applications")},
            .presence = Presence::WhenNonEmpty,
        },
        {
            .id = "xcode_derived",
            .name = "Xcode Developer Data",
            .description =
                "Build artifacts, device support files, and caches created by Xcode during app development. "
                "Includes DerivedData (build files), iOS DeviceSupport (symbols for connected devices), and "
                "simulator caches. These are automatically regenerated when needed.",
            .icon = "\U0001F528",
            .safe_to_delete = true,
            .method = Method::Children,
            .locations =
                {
                    home("/Library/Developer/Xcode/DerivedData"),
                    home("/Library/Developer/Xcode/Archives"),
                    home("/Library/Developer/Xcode/iOS DeviceSupport"),
                    home("/Library/Developer/CoreSimulator/Caches"),
                },
            .presence = Presence::MacOnly,
        },
        {
            .id = "crash_reports",
            .name = "Crash Reports",
            .description = "Diagnostic reports generated when apps crash or freeze. These help developers "
                           "fix bugs but are rarely needed by regular users. Safe to delete unless you're "
                           "actively working with a developer to troubleshoot a specific crash.",
            .icon = "\U0001F4A5",
            .safe_to_delete = true,
            .method = Method::Children,
            .locations =
                {
                    home("/Library/Application Support/CrashReporter"),
                    home("/Library/Logs/DiagnosticReports"),
                    {.base = Base::System,
                     .suffix = "/var/crash",
                     .owned_only = true,
                     .source = "apport writes crash reports here, each owned by the crashed program's user"},
                },
            .presence = Presence::Always,
        },
        {
            .id = "simulator_devices",
            .name = "iOS Simulator Data",
            .description =
                "Virtual iPhone and iPad devices used by developers to test apps. Contains installed test "
                "apps, databases, and user data created during testing. Developers should review before "
                "deleting as test data and app configurations may be difficult to recreate.",
            .icon = "\U0001F4F1",
            .safe_to_delete = false,
            .method = Method::Children,
            .locations = {home("/Library/Developer/CoreSimulator/Devices")},
            .presence = Presence::MacOnly,
        },
        {
            .id = "dev_caches",
            .name = "Developer Package Caches",
            .description =
                "Downloaded libraries and dependencies for programming languages like JavaScript (npm), Java "
                "(Gradle/Maven), Go, Rust, Python, and Ruby. These are automatically re-downloaded when you "
                "build projects. Safe to delete but first builds will be slower.",
            .icon = "\U0001F4E6",
            .safe_to_delete = true,
            .method = Method::Children,
            .locations =
                {
                    home("/.npm/_cacache"),
                    home("/.pnpm-store"),
                    home("/Library/pnpm/store"),
                    home("/.gradle/caches"),
                    home("/.m2/repository"),
                    home("/go/pkg/mod"),
                    home("/.cargo/registry"),
                    home("/.cargo/git"),
                    home("/.composer/cache"),
                    home("/.gem"),
                    home("/.cache/pip"),
                    at(Base::XdgCache, "/pip", "pip cache dir on Linux"),
                    at(Base::XdgCache, "/yarn", "yarn cache dir (Yarn 1)"),
                    whole(at(Base::XdgCache, "/go-build", "go env GOCACHE")),
                    at(Base::XdgCache, "/pnpm", "pnpm metadata cache"),
                    at(Base::XdgData, "/pnpm/store", "pnpm store path (pnpm 7 and later)"),
                    at(Base::XdgCache, "/composer", "composer config cache-dir on Linux"),
                    home("/.nuget/packages", "dotnet nuget locals global-packages --list"),
                    home("/.conda/pkgs", "conda info: the user's package cache (pkgs_dirs)"),
                    at(Base::XdgCache, "/pypoetry/cache", "poetry cache-dir; virtualenvs/ beside it stays"),
                    at(Base::XdgCache, "/pypoetry/artifacts", "poetry's downloaded distributions"),
                    home("/.ivy2/cache", "Ivy and sbt resolution cache"),
                    at(Base::XdgCache, "/coursier/v1", "coursier's download cache; arc/ and jvm/ hold JVMs"),
                    whole(at(Base::XdgCache, "/deno/deps", "deno info: remote modules cache (Deno 1)")),
                    whole(at(Base::XdgCache, "/deno/remote", "deno info: remote modules cache")),
                    whole(at(Base::XdgCache, "/deno/npm", "deno info: npm modules cache")),
                    whole(at(Base::XdgCache, "/deno/gen", "deno info: emitted modules cache")),
                    whole(at(Base::XdgCache, "/bazel/*/cache/repos",
                             "bazel's repository cache in each output user root; install/ and the "
                             "output bases stay")),
                },
            .presence = Presence::Always,
        },
        {
            .id = "app_support_caches",
            .name = "Application Caches",
            .description = "Cache files that some apps store in non-standard locations. These work the same "
                           "as regular cache files\u2014apps create them to speed up performance and will "
                           "recreate them automatically when needed.",
            .icon = "\U0001F4C1",
            .safe_to_delete = true,
            .method = Method::CacheFolders,
            .locations =
                {
                    home("/Library/Application Support"),
                    at(Base::XdgConfig, "", "Electron and Chromium-based apps keep <App>/Cache here"),
                    at(Base::Home, "/.var/app", "Flatpak: ~/.var/app/<id>/cache is each app's cache folder"),
                },
            .presence = Presence::Always,
        },
        {
            .id = "docker",
            .name = "Docker",
            .description = "Unused Docker images, stopped containers, and build cache. These are safe to "
                           "remove and will be re-downloaded or recreated when needed.",
            .icon = "\U0001F433",
            .safe_to_delete = true,
            .method = Method::Docker,
            .locations = {},
            .presence = Presence::WhenDockerAnswers,
        },
    };
    return table;
}

bool is_removable_language_folder(std::string_view name) {
    return std::ranges::find(kLanguageFolderNames, name) != kLanguageFolderNames.end();
}

}  // namespace pelmora::junk
