#pragma once
// Named events from the native side to the interface ("show-settings",
// "scan_progress"). Each transport supplies its own sink.
#include <functional>
#include <string>

#include "base/reply.hpp"

namespace pelmora {

using EventSink = std::function<void(const std::string& name, const Json& payload)>;

}  // namespace pelmora
