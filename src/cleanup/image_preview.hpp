#pragma once
#include <string>

#include "base/reply.hpp"

namespace pelmora::cleanup {

Reply read_image_base64_command(const std::string& path);

}  // namespace pelmora::cleanup
