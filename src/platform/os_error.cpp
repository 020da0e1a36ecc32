#include "platform/os_error.hpp"

#include <cstring>

#include <fmt/format.h>

namespace pelmora::platform {

std::string os_error_text(int err) {
    char buf[256];
    const char* text = strerror_r(err, buf, sizeof buf);
    return fmt::format("{} (os error {})", text, err);
}

}  // namespace pelmora::platform
