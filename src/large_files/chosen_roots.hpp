#pragma once
// Folders a caller named for a file scan, in place of the home folder's.
#include <string>
#include <vector>

#include "base/reply.hpp"

namespace pelmora::large_files {

// The roots as given, or "Path does not exist: {root}" for the first that
// does not: a typo must not read as a folder with nothing in it.
Result<std::vector<std::string>> existing_roots(const std::vector<std::string>& roots);

}  // namespace pelmora::large_files
