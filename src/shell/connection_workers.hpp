#pragma once
// The browser-mode server's workers: a connection holds its worker for as
// long as it is open (an event stream for the life of the tab), so a fixed
// handful starves as soon as a few tabs and slow peers are connected. Workers
// are started as connections need them, up to a cap; past it connections wait.
#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace pelmora::shell {

class ConnectionWorkers final : public httplib::TaskQueue {
public:
    explicit ConnectionWorkers(size_t max_workers);
    ~ConnectionWorkers() override;

    void enqueue(std::function<void()> job) override;
    // Runs what is still queued, then joins every worker.
    void shutdown() override;

private:
    void work();

    const size_t max_workers_;
    std::mutex mu_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> workers_;
    size_t idle_ = 0;
    bool stopping_ = false;
};

}  // namespace pelmora::shell
