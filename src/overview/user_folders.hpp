#pragma once
// The folders that hold the user's own files: the names a macOS home uses
// and, beside each, the folder the Linux desktop keeps for the same kind in
// user-dirs.dirs (~/Videos, or ~/Filme on a German desktop). Scans reach each
// folder once, however many of these names lead to it.
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pelmora::overview {

struct UserFolderKind {
    std::string_view home_name;  // the macOS name in the home folder ("Movies")
    std::string_view xdg_key;    // its key in user-dirs.dirs ("VIDEOS")
    std::string_view xdg_name;   // the desktop's usual name for it ("Videos")
};

inline constexpr UserFolderKind kDownloadsFolder{"Downloads", "DOWNLOAD", "Downloads"};
inline constexpr UserFolderKind kDocumentsFolder{"Documents", "DOCUMENTS", "Documents"};
inline constexpr UserFolderKind kDesktopFolder{"Desktop", "DESKTOP", "Desktop"};
inline constexpr UserFolderKind kPicturesFolder{"Pictures", "PICTURES", "Pictures"};
inline constexpr UserFolderKind kVideosFolder{"Movies", "VIDEOS", "Videos"};
inline constexpr UserFolderKind kMusicFolder{"Music", "MUSIC", "Music"};

inline constexpr std::array<UserFolderKind, 6> kUserFolderKinds{
    kDownloadsFolder, kDocumentsFolder, kDesktopFolder, kPicturesFolder, kVideosFolder, kMusicFolder};

// The two places of a kind as raw bytes: `home` followed by "/<home_name>",
// then the desktop's folder for it (the usual name in the home folder when
// user-dirs.dirs names none). Both may well be the same folder.
std::array<std::string, 2> user_folder_places(const std::string& home, const UserFolderKind& kind);

// The positions in `paths` to walk or measure, in input order: one per
// folder, leaving out paths that cannot be looked up (a link at the path is
// followed). Of paths reaching the same folder (device and inode) the first
// that is not itself a link is kept, else the first.
std::vector<size_t> distinct_folders(std::span<const std::string> paths);

}  // namespace pelmora::overview
