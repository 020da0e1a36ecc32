#pragma once
#include <string>

namespace pelmora::cli {

// The paths the commands are given are absolute, as the interface sends them:
// "." or "../x" must not slip past the refusals that compare whole paths.
std::string absolute_path(const std::string& given);

}  // namespace pelmora::cli
