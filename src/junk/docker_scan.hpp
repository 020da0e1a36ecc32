#pragma once
// Docker's reclaimable space, asked of the docker tool: dangling images,
// stopped containers and the build cache as "docker:" pseudo-path items.
#include <chrono>
#include <optional>

#include "base/cancel_token.hpp"
#include "junk/records.hpp"

namespace pelmora::junk {

// All docker calls of one scan share this much time: each call may take
// what the earlier ones left, so a tool that answers the probe and then
// stalls holds the scan no longer than this in all.
struct DockerBudget {
    std::chrono::milliseconds total{30'000};
};

// The complete `docker` category, or nothing when the tool cannot be
// started or its daemon does not answer. A measurement that fails, runs out
// of time or answers more than can be read leaves only its own items out.
// Once `cancel` is cancelled a running call is stopped within a poll slice
// and no further call is made.
std::optional<JunkCategory> scan_docker(const DockerBudget& budget = {}, const CancelToken* cancel = nullptr);

}  // namespace pelmora::junk
