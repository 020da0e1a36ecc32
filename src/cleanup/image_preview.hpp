#pragma once
#include <cstdint>
#include <string>

#include "base/reply.hpp"
#include "platform/dir_entries.hpp"

namespace pelmora::cleanup {

// The largest file a preview reads. A picture worth previewing is far
// smaller; past this a preview would only hold memory (a data URL is a third
// larger again), so larger files are refused before any byte is read.
inline constexpr uint64_t kMaxPreviewBytes = 64ull * 1024 * 1024;

// A file opened for a preview: a regular file on a disk, at most
// kMaxPreviewBytes long when it was opened.
struct ImageSource {
    std::string mime;  // from the file name alone
    platform::UniqueFd fd;
    uint64_t size = 0;
};

// Opens `path` for a preview, or answers the error text the preview answers
// with. Both ways of sending a preview go through here, so they refuse the
// same files with the same words.
Result<ImageSource> open_image_file(const std::string& path);

struct ImageFile {
    std::string mime;
    std::string bytes;
};

// The file's bytes, read through open_image_file: never more than its size
// when it was opened, so a file that grows meanwhile cannot hold more memory.
Result<ImageFile> read_image_file(const std::string& path);

// The picture as a data URL, for transports that carry only JSON.
Reply read_image_base64_command(const std::string& path);

}  // namespace pelmora::cleanup
