#include "logging/path_hash.hpp"

#include <openssl/evp.h>

#include <fmt/format.h>

#include "platform/text.hpp"

namespace pelmora::logging {

std::string hash_path(std::string_view path) {
    std::string text = platform::lossy_utf8(path);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(text.data(), text.size(), digest, &len, EVP_sha256(), nullptr);
    return fmt::format("path:{:02x}{:02x}{:02x}{:02x}", digest[0], digest[1], digest[2], digest[3]);
}

std::string hash_paths(const std::vector<std::string>& paths) {
    std::string out = "[";
    size_t shown = std::min<size_t>(paths.size(), 5);
    for (size_t i = 0; i < shown; ++i) {
        if (i) out += ", ";
        out += hash_path(paths[i]);
    }
    if (paths.size() > 5) out += fmt::format(", ... and {} more", paths.size() - 5);
    out += "]";
    return out;
}

}  // namespace pelmora::logging
