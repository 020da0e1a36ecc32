#pragma once
// The folders that deletion refuses, as one table, and the one function that
// applies it. The interface mirrors this table to keep such paths from being
// offered at all; keep the two in step.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelmora::cleanup {

enum class Refusal {
    SystemPath,  // "Cannot delete protected system path: {}"
    HomeFolder,  // "Cannot delete user home directory: {}"
};

enum class Match {
    Exactly,        // the folder itself
    DirectChildOf,  // any folder directly inside it, such as /Users/ann
    AtOrBelow,      // the folder and everything inside it
    NamePrefix,     // every top-level folder whose name begins so (/lib, /lib64, /libexec), and below
};

struct ProtectedRule {
    std::string_view path;
    Match match;
    // nullopt: a place for users' files inside a system tree, left to the
    // file system's own permissions (the home rules still apply).
    std::optional<Refusal> refusal;
};

// Paths are compared whole and case-sensitively, in normalised form (see
// normalise_absolute). The first rule that matches decides.
//
// Nothing keeps even root from removing the Linux system trees, and people
// run cleaners with sudo, so everything inside them is refused whoever runs
// the program. Users' places (/home, /tmp, /mnt, /media) are refused only as
// the folders themselves; below them the file system's permissions decide.
inline constexpr ProtectedRule kProtectedPaths[] = {
    {"/", Match::Exactly, Refusal::SystemPath},
    {"/System", Match::Exactly, Refusal::SystemPath},
    {"/Library", Match::Exactly, Refusal::SystemPath},
    {"/Applications", Match::Exactly, Refusal::SystemPath},
    {"/private", Match::Exactly, Refusal::SystemPath},
    {"/Users", Match::Exactly, Refusal::SystemPath},
    {"/Volumes", Match::Exactly, Refusal::SystemPath},
    {"/cores", Match::Exactly, Refusal::SystemPath},
    {"/tmp", Match::Exactly, Refusal::SystemPath},
    {"/home", Match::Exactly, Refusal::SystemPath},
    {"/root", Match::Exactly, Refusal::SystemPath},
    {"/media", Match::Exactly, Refusal::SystemPath},
    {"/mnt", Match::Exactly, Refusal::SystemPath},
    {"/nix", Match::Exactly, Refusal::SystemPath},
    // Users' places inside the system trees: the shared temporary folder
    // that survives a restart, the crash reports the junk catalogue offers,
    // and the removable volumes some desktops mount below /run/media/<user>.
    {"/var/tmp", Match::Exactly, Refusal::SystemPath},
    {"/var/crash", Match::Exactly, Refusal::SystemPath},
    {"/run/media", Match::Exactly, Refusal::SystemPath},
    {"/var/tmp", Match::AtOrBelow, std::nullopt},
    {"/var/crash", Match::AtOrBelow, std::nullopt},
    {"/run/media", Match::AtOrBelow, std::nullopt},
    // The system trees.
    {"/usr", Match::AtOrBelow, Refusal::SystemPath},
    {"/etc", Match::AtOrBelow, Refusal::SystemPath},
    {"/boot", Match::AtOrBelow, Refusal::SystemPath},
    {"/bin", Match::AtOrBelow, Refusal::SystemPath},
    {"/sbin", Match::AtOrBelow, Refusal::SystemPath},
    {"/lib", Match::NamePrefix, Refusal::SystemPath},
    {"/opt", Match::AtOrBelow, Refusal::SystemPath},
    {"/srv", Match::AtOrBelow, Refusal::SystemPath},
    {"/var", Match::AtOrBelow, Refusal::SystemPath},
    {"/proc", Match::AtOrBelow, Refusal::SystemPath},
    {"/sys", Match::AtOrBelow, Refusal::SystemPath},
    {"/dev", Match::AtOrBelow, Refusal::SystemPath},
    {"/run", Match::AtOrBelow, Refusal::SystemPath},
    {"/snap", Match::AtOrBelow, Refusal::SystemPath},
    // Users' home folders.
    {"/Users", Match::DirectChildOf, Refusal::HomeFolder},
    {"/home", Match::DirectChildOf, Refusal::HomeFolder},
};

// "/a//b/./c/../d/" -> "/a/b/d": "." and ".." resolved by text, runs of "/"
// collapsed, no trailing "/" (the root stays "/"). Nothing on disk is looked
// at. nullopt for a relative path.
std::optional<std::string> normalise_absolute(std::string_view path);

// The home folders refused as homes, together with every folder that holds
// them: the running user's own (HOME and the account's entry) and those of
// every account in the account database that exist, both as written and
// with links resolved. Read anew on each call.
std::vector<std::string> home_folders();

// The refusal for one path, or nullopt when it may be removed. `path` is
// normalised here; a relative path is refused as a system path.
std::optional<Refusal> protected_path_refusal(std::string_view path, const std::vector<std::string>& homes);

}  // namespace pelmora::cleanup
