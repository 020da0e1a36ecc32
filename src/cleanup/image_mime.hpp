#pragma once
// The MIME type of an image preview, chosen by the file name alone.
#include <string_view>

namespace pelmora::cleanup {

struct ImageType {
    std::string_view extension;  // lower case
    std::string_view mime;
};

inline constexpr ImageType kImageTypes[] = {
    {"jpg", "image/jpeg"},  {"jpeg", "image/jpeg"}, {"png", "image/png"},  {"gif", "image/gif"},
    {"webp", "image/webp"}, {"bmp", "image/bmp"},   {"tif", "image/tiff"}, {"tiff", "image/tiff"},
    {"heic", "image/heic"}, {"heif", "image/heic"},
};

inline constexpr std::string_view kUnknownMime = "application/octet-stream";

// The extension is the text after the last "." of the last path component
// (a name that only starts with "." has none), compared in lower case.
std::string_view mime_for_path(std::string_view path);

}  // namespace pelmora::cleanup
