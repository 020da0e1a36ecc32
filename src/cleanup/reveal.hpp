#pragma once
#include <string>

#include "base/reply.hpp"

namespace pelmora::cleanup {

Reply reveal_in_finder_command(const std::string& path);

}  // namespace pelmora::cleanup
