#pragma once
// The log target of the cleanup records: the library's, as every front reads it.

namespace pelmora::cleanup {

inline constexpr const char* kTarget = "pelmora_lib";

}  // namespace pelmora::cleanup
