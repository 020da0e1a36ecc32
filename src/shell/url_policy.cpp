#include "shell/url_policy.hpp"

#include <algorithm>
#include <array>

namespace pelmora::shell {
namespace {

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

bool is_openable_url(std::string_view url) {
    bool clean = std::none_of(url.begin(), url.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7f;
    });
    if (!clean) return false;
    constexpr std::array<std::string_view, 3> kAllowed{"http://", "https://", "mailto:"};
    return std::any_of(kAllowed.begin(), kAllowed.end(), [&](std::string_view prefix) {
        return starts_with_nocase(url, prefix) && url.size() > prefix.size();
    });
}

}  // namespace pelmora::shell
