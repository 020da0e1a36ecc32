#pragma once
// A stable, app-specific identifier of this machine, never the raw machine id.
#include <filesystem>
#include <string>
#include <string_view>

#include "base/reply.hpp"

namespace pelmora::platform {

// HMAC-SHA-256 of the machine id keyed with `app_key`, shown as an upper-case
// UUID (8-4-4-4-12). Fails with the reason when the machine id cannot be read.
Result<std::string> app_machine_id(std::string_view app_key,
                                   const std::filesystem::path& machine_id_file = "/etc/machine-id");

}  // namespace pelmora::platform
