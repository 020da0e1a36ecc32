#pragma once
// The log target of the shell's records (bridge, servers, window).

namespace pelmora::shell {

inline constexpr const char* kTarget = "pelmora_lib::shell";

}  // namespace pelmora::shell
