#include "platform/machine_id.hpp"

#include <cerrno>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "platform/os_error.hpp"

namespace pelmora::platform {

Result<std::string> app_machine_id(std::string_view app_key, const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) return fail(fmt::format("{}: {}", file.string(), os_error_text(errno ? errno : ENOENT)));
    std::stringstream ss;
    ss << in.rdbuf();
    std::string id = ss.str();
    while (!id.empty() && (id.back() == '\n' || id.back() == '\r' || id.back() == ' ')) id.pop_back();
    if (id.empty()) return fail(fmt::format("{} is empty", file.string()));

    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (!HMAC(EVP_sha256(), app_key.data(), static_cast<int>(app_key.size()),
              reinterpret_cast<const unsigned char*>(id.data()), id.size(), mac, &len))
        return fail("HMAC-SHA-256 failed");
    std::string hex;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) hex += '-';
        hex += fmt::format("{:02X}", mac[i]);
    }
    return hex;
}

}  // namespace pelmora::platform
