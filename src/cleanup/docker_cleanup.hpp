#pragma once
// Docker's reclaimable space is freed by the tool itself, never by touching
// its files: three prune commands, in a fixed order.
#include <chrono>

namespace pelmora::cleanup {

// No prune step may hold the deletion for longer than this.
inline constexpr std::chrono::minutes kDockerStepTimeout{5};

// Runs the prune sequence and logs what the tool printed. Failures (no
// docker, a non-zero exit, a step that timed out) are passed over.
void run_docker_cleanup(std::chrono::milliseconds step_timeout = kDockerStepTimeout);

}  // namespace pelmora::cleanup
