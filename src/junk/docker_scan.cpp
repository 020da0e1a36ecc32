#include "junk/docker_scan.hpp"

#include <fmt/format.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/saturating.hpp"
#include "junk/catalogue.hpp"
#include "junk/category.hpp"
#include "junk/docker_size.hpp"
#include "junk/junk_log.hpp"
#include "junk/tool_text.hpp"
#include "logging/log.hpp"
#include "platform/process.hpp"
#include "platform/text.hpp"

namespace pelmora::junk {
namespace {

const CatalogueEntry& docker_entry() {
    for (const auto& entry : catalogue())
        if (entry.method == Method::Docker) return entry;
    std::abort();  // the catalogue always holds the Docker entry
}

enum class Outcome { NotStarted, Failed, Succeeded };

struct ToolAnswer {
    Outcome outcome = Outcome::NotStarted;
    std::string out;  // valid UTF-8
};

using Clock = std::chrono::steady_clock;

// When the scan's docker calls must all have ended, and what stops them sooner.
struct Deadline {
    Clock::time_point at;
    std::chrono::milliseconds budget;
    const CancelToken* cancel = nullptr;
};

// Runs docker directly (no shell) for at most what is left of the scan's
// budget; a tool still running then is ended and counts as failed, and so
// does an answer too long to have been kept whole.
ToolAnswer run_docker(const std::vector<std::string>& args, const Deadline& deadline) {
    if (cancelled(deadline.cancel)) return {Outcome::Failed, {}};
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline.at - Clock::now());
    if (left.count() <= 0) {
        LOG_WARN(kLogTarget, "Docker command skipped: the scan's time for Docker is used up",
                 {"command", args.front()}, {"budget_ms", static_cast<int64_t>(deadline.budget.count())});
        return {Outcome::Failed, {}};
    }
    std::vector<std::string> argv{"docker"};
    argv.insert(argv.end(), args.begin(), args.end());
    auto run = platform::run_process(argv, left, platform::kDefaultOutputLimit, deadline.cancel);
    if (!run) return {};
    if (run->timed_out)
        LOG_WARN(kLogTarget, "Docker command did not answer in time", {"command", args.front()},
                 {"timeout_ms", static_cast<int64_t>(left.count())});
    if (!run->success()) return {Outcome::Failed, {}};
    if (run->out_truncated) {
        LOG_WARN(kLogTarget, "Docker command answered more than can be read", {"command", args.front()},
                 {"kept_bytes", run->out.size()});
        return {Outcome::Failed, {}};
    }
    return {Outcome::Succeeded, platform::lossy_utf8(run->out)};
}

JunkItem docker_item(std::string path, std::string name, uint64_t size, uint64_t count) {
    return JunkItem{.path = std::move(path),
                    .name = std::move(name),
                    .size = size,
                    .file_count = count,
                    .is_directory = false,
                    .item_type = "docker",
                    .linked_files = {}};
}

void add_dangling_images(std::vector<JunkItem>& items, const Deadline& deadline) {
    auto answer = run_docker({"images", "-f", "dangling=true", "--format", "{{.Size}}"}, deadline);
    if (answer.outcome != Outcome::Succeeded) return;
    uint64_t count = 0, total = 0;
    for (auto line : split_lines(answer.out)) {
        // An image that reports no size is nothing to reclaim.
        if (uint64_t size = parse_docker_size(trim(line)); size > 0) {
            ++count;
            total = saturating_add(total, size);
        }
    }
    if (total > 0)
        items.push_back(
            docker_item("docker:dangling_images", fmt::format("Dangling Images ({})", count), total, count));
}

void add_stopped_containers(std::vector<JunkItem>& items, const Deadline& deadline) {
    auto answer = run_docker({"ps", "-a", "-f", "status=exited", "--format", "{{.Size}}"}, deadline);
    if (answer.outcome != Outcome::Succeeded) return;
    uint64_t count = 0, total = 0;
    for (auto line : split_lines(answer.out)) {
        // "1.09kB (virtual 1.2GB)": only the container's own layer is freed.
        total = saturating_add(total, parse_docker_size(trim(before_paren(line))));
        ++count;
    }
    // Stopped containers are offered even when they hold no bytes.
    if (count > 0)
        items.push_back(
            docker_item("docker:containers", fmt::format("Stopped Containers ({})", count), total, count));
}

std::vector<std::string_view> split_tabs(std::string_view line) {
    std::vector<std::string_view> fields;
    while (true) {
        size_t tab = line.find('\t');
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos) return fields;
        line.remove_prefix(tab + 1);
    }
}

void add_build_cache(std::vector<JunkItem>& items, const Deadline& deadline) {
    auto answer =
        run_docker({"system", "df", "--format", "{{.Type}}\t{{.Size}}\t{{.Reclaimable}}"}, deadline);
    if (answer.outcome != Outcome::Succeeded) return;
    for (auto line : split_lines(answer.out)) {
        auto fields = split_tabs(line);
        if (fields.size() < 3 || trim(fields[0]) != "Build Cache") continue;
        // The reclaimable field reads like "1.2GB (100%)".
        uint64_t size = parse_docker_size(trim(before_paren(trim(fields[2]))));
        if (size > 0) items.push_back(docker_item("docker:buildcache", "Build Cache", size, 1));
    }
}

}  // namespace

std::optional<JunkCategory> scan_docker(const DockerBudget& budget, const CancelToken* cancel) {
    const Deadline deadline{Clock::now() + budget.total, budget.total, cancel};
    LOG_DEBUG(kLogTarget, "Checking for Docker installation");
    auto probe = run_docker({"version", "--format", "{{.Server.Version}}"}, deadline);
    if (probe.outcome == Outcome::NotStarted) return std::nullopt;
    if (probe.outcome == Outcome::Failed) {
        LOG_DEBUG(kLogTarget, "Docker not available or not running");
        return std::nullopt;
    }

    std::vector<JunkItem> items;
    add_dangling_images(items, deadline);
    add_stopped_containers(items, deadline);
    add_build_cache(items, deadline);

    // Docker's items keep their fixed order, and the category counts items,
    // not files.
    auto category = make_category(docker_entry(), std::move(items));
    category.file_count = category.items.size();
    LOG_INFO(kLogTarget, "Docker resources scan complete", {"total_size_bytes", category.size},
             {"total_size_gb", gib(category.size)}, {"item_count", category.items.size()});
    return category;
}

}  // namespace pelmora::junk
