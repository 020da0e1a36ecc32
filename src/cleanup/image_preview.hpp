#pragma once
#include <string>

#include "base/reply.hpp"

namespace pelmora::cleanup {

struct ImageFile {
    std::string mime;  // from the file name alone
    std::string bytes;
};

// The whole of a regular file for a picture preview, or the error text the
// preview answers with. Both ways of sending a preview go through here, so
// they refuse the same files with the same words.
Result<ImageFile> read_image_file(const std::string& path);

// The picture as a data URL, for transports that carry only JSON.
Reply read_image_base64_command(const std::string& path);

}  // namespace pelmora::cleanup
