#pragma once
#include <cstdint>
#include <string>

#include "app/reply.hpp"

namespace pelmora::overview {

Reply scan_directory_command(const std::string& path, uint32_t depth);

}  // namespace pelmora::overview
