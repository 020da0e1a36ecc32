// Trash info files as the restore reads them from the Trash folders, where
// any program (or anyone who can write there) may have left one. Whatever
// the text, a Path read back is a non-empty path without NUL bytes, and
// writing it again gives a file that reads back the same path and date.
#include <string>

#include "cleanup/trash_info_file.hpp"
#include "fuzz_check.hpp"

using pelmora::fuzz::require;
using namespace pelmora::cleanup;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto text = pelmora::fuzz::as_text(data, size);
    if (auto info = parse_trash_info(text)) {
        require(!info->path.empty(), "a Path read back is never empty");
        require(info->path.find('\0') == std::string::npos, "a Path read back holds no NUL byte");
        auto again = parse_trash_info(trash_info_text(info->path, "2024-01-02T03:04:05"));
        require(again && again->path == info->path, "a written Path reads back the same");
        require(again->deletion_date == "2024-01-02T03:04:05", "the written date reads back the same");
    }
    // The input itself as a name: encoding keeps it on one line and decodes to it.
    std::string encoded = percent_encode_path(text);
    require(encoded.find_first_of("\n\r=# \t[]") == std::string::npos,
            "an encoded path is one line that reads as nothing but a value");
    require(percent_decode(encoded) == std::string(text), "decoding undoes encoding");
    return 0;
}
