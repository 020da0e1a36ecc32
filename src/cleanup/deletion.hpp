#pragma once
#include <string>
#include <vector>

#include "base/reply.hpp"

namespace pelmora::cleanup {

Reply delete_files_command(const std::vector<std::string>& paths);

}  // namespace pelmora::cleanup
