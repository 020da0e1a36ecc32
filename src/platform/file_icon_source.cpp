#include "platform/file_icon_source.hpp"

namespace pelmora::platform {

std::optional<std::string> system_file_icon(const std::filesystem::path&) { return std::nullopt; }

}  // namespace pelmora::platform
