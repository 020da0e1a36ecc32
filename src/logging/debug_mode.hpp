#pragma once
#include <atomic>

namespace pelmora {

// The debug switch as read at start-up; fixed for the life of the process.
inline std::atomic<bool> DEBUG_MODE{false};

}  // namespace pelmora
