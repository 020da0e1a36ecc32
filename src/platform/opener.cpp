#include "platform/opener.hpp"

#include "platform/process.hpp"

namespace pelmora::platform {

Result<void> open_with_default_app(const std::string& path_or_url) {
    return spawn_detached({"xdg-open", path_or_url});
}

}  // namespace pelmora::platform
