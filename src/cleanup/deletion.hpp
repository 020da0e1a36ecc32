#pragma once
#include <string>
#include <vector>

#include "base/reply.hpp"

namespace pelmora::cleanup {

// Removed for good, or moved to the freedesktop Trash of each item's file system.
enum class Mode { Permanent, ToTrash };

Reply delete_files_command(const std::vector<std::string>& paths, Mode mode = Mode::Permanent);

}  // namespace pelmora::cleanup
