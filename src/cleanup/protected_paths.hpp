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
    Exactly,        // the folder itself (paths below it are left to file permissions)
    DirectChildOf,  // any folder directly inside it, such as /Users/ann
};

struct ProtectedRule {
    std::string_view path;
    Match match;
    Refusal refusal;
};

// Paths are compared whole and case-sensitively, in normalised form (see
// normalise_absolute). The first rule that matches decides.
inline constexpr ProtectedRule kProtectedPaths[] = {
    {"/", Match::Exactly, Refusal::SystemPath},
    {"/System", Match::Exactly, Refusal::SystemPath},
    {"/Library", Match::Exactly, Refusal::SystemPath},
    {"/Applications", Match::Exactly, Refusal::SystemPath},
    {"/usr", Match::Exactly, Refusal::SystemPath},
    {"/bin", Match::Exactly, Refusal::SystemPath},
    {"/sbin", Match::Exactly, Refusal::SystemPath},
    {"/etc", Match::Exactly, Refusal::SystemPath},
    {"/var", Match::Exactly, Refusal::SystemPath},
    {"/private", Match::Exactly, Refusal::SystemPath},
    {"/Users", Match::Exactly, Refusal::SystemPath},
    {"/Volumes", Match::Exactly, Refusal::SystemPath},
    {"/cores", Match::Exactly, Refusal::SystemPath},
    {"/opt", Match::Exactly, Refusal::SystemPath},
    {"/tmp", Match::Exactly, Refusal::SystemPath},
    // The Linux system folders, refused on every platform.
    {"/home", Match::Exactly, Refusal::SystemPath},
    {"/root", Match::Exactly, Refusal::SystemPath},
    {"/boot", Match::Exactly, Refusal::SystemPath},
    {"/dev", Match::Exactly, Refusal::SystemPath},
    {"/proc", Match::Exactly, Refusal::SystemPath},
    {"/sys", Match::Exactly, Refusal::SystemPath},
    {"/run", Match::Exactly, Refusal::SystemPath},
    {"/lib", Match::Exactly, Refusal::SystemPath},
    {"/lib32", Match::Exactly, Refusal::SystemPath},
    {"/lib64", Match::Exactly, Refusal::SystemPath},
    {"/libx32", Match::Exactly, Refusal::SystemPath},
    {"/srv", Match::Exactly, Refusal::SystemPath},
    {"/media", Match::Exactly, Refusal::SystemPath},
    {"/mnt", Match::Exactly, Refusal::SystemPath},
    {"/snap", Match::Exactly, Refusal::SystemPath},
    {"/nix", Match::Exactly, Refusal::SystemPath},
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
