#pragma once
// Docker's reclaimable space is freed by the tool itself, never by touching
// its files: three prune commands, in a fixed order.
#include <chrono>
#include <string>
#include <vector>

namespace pelmora::cleanup {

// No prune step may hold the deletion (and with it the command thread) for
// longer than this.
inline constexpr std::chrono::minutes kDockerStepTimeout{2};

// Runs the prune sequence and logs what the tool printed. Answers one
// "{command}: {reason}" entry per step that had to be ended because it ran
// out of time; other failures (no docker, a non-zero exit) are passed over.
std::vector<std::string> run_docker_cleanup(std::chrono::milliseconds step_timeout = kDockerStepTimeout);

}  // namespace pelmora::cleanup
