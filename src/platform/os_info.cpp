#include "platform/os_info.hpp"

#include <fstream>
#include <sys/utsname.h>

namespace pelmora::platform {

std::optional<std::string> os_product_version() {
    std::ifstream in("/etc/os-release");
    std::string line;
    while (std::getline(in, line)) {
        if (!line.starts_with("VERSION_ID=")) continue;
        std::string v = line.substr(11);
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
            v = v.substr(1, v.size() - 2);
        if (!v.empty()) return v;
    }
    return std::nullopt;
}

std::optional<std::string> os_type_name() {
    utsname u{};
    if (::uname(&u) != 0 || !*u.sysname) return std::nullopt;
    return std::string(u.sysname);
}

}  // namespace pelmora::platform
