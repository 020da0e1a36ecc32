#include "junk/catalogue.hpp"

#include <algorithm>

namespace pelmora::junk {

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
            .locations = {"/Library/Caches"},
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
            .locations = {"/Library/Logs"},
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
            .locations = {"/.Trash"},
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
            .locations = {"/Library/Application Support/MobileSync/Backup"},
            .presence = Presence::Always,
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
                    "/Library/Mail Downloads",
                    "/Library/Containers/com.apple.mail/Data/Library/Mail Downloads",
                },
            .presence = Presence::Always,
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
                    "/Library/Containers/com.apple.documentVersions",
                    "/.DocumentRevisions-V100",
                },
            .presence = Presence::Always,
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
            .locations = {"/Applications"},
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
                    "/Library/Developer/Xcode/DerivedData",
                    "/Library/Developer/Xcode/Archives",
                    "/Library/Developer/Xcode/iOS DeviceSupport",
                    "/Library/Developer/CoreSimulator/Caches",
                },
            .presence = Presence::Always,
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
                    "/Library/Application Support/CrashReporter",
                    "/Library/Logs/DiagnosticReports",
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
            .locations = {"/Library/Developer/CoreSimulator/Devices"},
            .presence = Presence::Always,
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
                    "/.npm/_cacache",
                    "/.pnpm-store",
                    "/Library/pnpm/store",
                    "/.gradle/caches",
                    "/.m2/repository",
                    "/go/pkg/mod",
                    "/.cargo/registry",
                    "/.cargo/git",
                    "/.composer/cache",
                    "/.gem",
                    "/.cache/pip",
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
            .locations = {"/Library/Application Support"},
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
