#pragma once
// The browser-mode access token: random per launch, compared in constant time.
#include <string>
#include <string_view>

#include "base/reply.hpp"

namespace pelmora::shell {

// 32 random bytes from the kernel as 64 lower-case hex digits.
Result<std::string> random_token();

// Equal texts; the time taken does not depend on where they differ.
bool tokens_equal(std::string_view a, std::string_view b);

}  // namespace pelmora::shell
