#pragma once
#include <cstdint>
#include <string_view>

namespace pelmora::junk {

// Bytes of a size as the docker tool prints it ("1.5GB", "12.3kB", "0B",
// "1 GB"). Units are powers of 1024 whatever their case; an unknown or
// missing unit counts plain bytes. Never fails: unreadable text is 0.
uint64_t parse_docker_size(std::string_view text);

}  // namespace pelmora::junk
