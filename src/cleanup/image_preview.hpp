#pragma once
#include <string>

#include "app/reply.hpp"

namespace pelmora::cleanup {

Reply read_image_base64_command(const std::string& path);

}  // namespace pelmora::cleanup
