#include "cleanup/docker_cleanup.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <string>
#include <vector>

#include "cleanup/log_target.hpp"
#include "logging/log.hpp"
#include "platform/process.hpp"
#include "platform/text.hpp"

namespace pelmora::cleanup {
namespace {

std::string trimmed(const std::string& bytes) {
    std::string text = platform::lossy_utf8(bytes);
    constexpr const char* kSpace = " \t\n\r\f\v";
    auto first = text.find_first_not_of(kSpace);
    if (first == std::string::npos) return {};
    auto last = text.find_last_not_of(kSpace);
    return text.substr(first, last - first + 1);
}

struct PruneStep {
    const char* announce;
    std::vector<std::string> argv;
    const char* output_label;
    const char* stderr_label;  // nullptr: standard error is not logged
};

const PruneStep kSteps[] = {
    {"Step 1: Removing stopped containers",
     {"docker", "container", "prune", "-f"},
     "Container prune output: {}",
     nullptr},
    {"Step 2: Removing unused images",
     {"docker", "image", "prune", "-af"},
     "Image prune output: {}",
     "Image prune stderr: {}"},
    {"Step 3: Removing build cache",
     {"docker", "builder", "prune", "-af"},
     "Builder prune output: {}",
     nullptr},
};

}  // namespace

std::vector<std::string> run_docker_cleanup(std::chrono::milliseconds step_timeout) {
    LOG_INFO(kTarget, "Running Docker cleanup sequence");
    std::vector<std::string> failed;
    for (const auto& step : kSteps) {
        LOG_INFO(kTarget, step.announce);
        auto run = platform::run_process(step.argv, step_timeout);
        if (!run) continue;
        const std::string command = fmt::format("{}", fmt::join(step.argv, " "));
        if (run->timed_out) {
            LOG_WARN(
                kTarget, fmt::format("Docker command timed out: {}", command),
                {"timeout_seconds", std::chrono::duration_cast<std::chrono::seconds>(step_timeout).count()});
            failed.push_back(fmt::format("{}: timed out after {:g} s and was stopped", command,
                                         std::chrono::duration<double>(step_timeout).count()));
        }
        if (run->out_truncated || run->err_truncated)
            LOG_WARN(kTarget, fmt::format("Docker command output was cut: {}", command),
                     {"kept_bytes", run->out.size() + run->err.size()});
        LOG_INFO(kTarget, fmt::format(fmt::runtime(step.output_label), trimmed(run->out)));
        if (step.stderr_label) {
            if (!run->err.empty())
                LOG_INFO(kTarget, fmt::format(fmt::runtime(step.stderr_label), trimmed(run->err)));
        }
    }
    LOG_INFO(kTarget, "Docker cleanup completed");
    return failed;
}

}  // namespace pelmora::cleanup
