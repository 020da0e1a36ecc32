#pragma once
// Docker's reclaimable space, asked of the docker tool: dangling images,
// stopped containers and the build cache as "docker:" pseudo-path items.
#include <chrono>
#include <optional>

#include "junk/records.hpp"

namespace pelmora::junk {

// How long each docker invocation may take before it is ended and treated
// as failed, so an unresponsive daemon never holds the scan.
struct DockerTimeouts {
    std::chrono::milliseconds probe{10'000};
    std::chrono::milliseconds measure{60'000};
};

// The complete `docker` category, or nothing when the tool cannot be
// started or its daemon does not answer.
std::optional<JunkCategory> scan_docker(const DockerTimeouts& timeouts = {});

}  // namespace pelmora::junk
