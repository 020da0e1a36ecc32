#pragma once
// Shell globs on one path component: "*" any run of characters, "?" one
// character, "[abc]", "[a-z]" and "[!abc]" (or "[^abc]") one character of a
// set, "\" takes the next character literally. A "/" never matches: a
// pattern names one component, never a path. Characters are UTF-8 code
// points; a byte that is not valid UTF-8 stands for itself.
#include <string>
#include <string_view>

namespace pelmora::platform {

bool glob_matches(std::string_view pattern, std::string_view name);

// Why `pattern` is not a usable component glob (empty, holds "/" or a NUL
// byte, an unclosed "[", a trailing "\"); empty when it is fine.
std::string glob_problem(std::string_view pattern);

}  // namespace pelmora::platform
