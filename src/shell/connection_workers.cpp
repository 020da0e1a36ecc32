#include "shell/connection_workers.hpp"

#include <system_error>

namespace pelmora::shell {

ConnectionWorkers::ConnectionWorkers(size_t max_workers) : max_workers_(max_workers) {}

ConnectionWorkers::~ConnectionWorkers() {
    shutdown();
}

void ConnectionWorkers::enqueue(std::function<void()> job) {
    {
        std::lock_guard lock(mu_);
        jobs_.push_back(std::move(job));
        if (!stopping_ && jobs_.size() > idle_ && workers_.size() < max_workers_) {
            try {
                workers_.emplace_back([this] { work(); });
            } catch (const std::system_error&) {
                // No thread to be had now: the job waits for a running worker.
            }
        }
    }
    cv_.notify_one();
}

void ConnectionWorkers::shutdown() {
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(mu_);
        stopping_ = true;
        workers.swap(workers_);
    }
    cv_.notify_all();
    for (auto& w : workers) w.join();
}

void ConnectionWorkers::work() {
    std::unique_lock lock(mu_);
    for (;;) {
        ++idle_;
        cv_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
        --idle_;
        if (jobs_.empty()) return;
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        job();
        lock.lock();
    }
}

}  // namespace pelmora::shell
