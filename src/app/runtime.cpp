#include "app/runtime.hpp"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace pelmora::runtime {
namespace {
std::mutex g_mu;
std::condition_variable g_idle;
size_t g_running = 0;

std::string failure_text(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return ex.what();
    } catch (...) {
        return "unknown failure";
    }
}
}  // namespace

void spawn(std::function<void()> task) {
    {
        std::lock_guard lock(g_mu);
        ++g_running;
    }
    std::thread([task = std::move(task)] {
        try {
            task();
        } catch (...) {
            // A task answers through its responder; nothing may escape the thread.
        }
        std::lock_guard lock(g_mu);
        if (--g_running == 0) g_idle.notify_all();
    }).detach();
}

BlockingOutcome run_blocking(const std::function<void()>& body) {
    BlockingOutcome outcome;
    std::thread worker([&] {
        try {
            body();
            outcome.completed = true;
        } catch (...) {
            outcome.failure = failure_text(std::current_exception());
        }
    });
    worker.join();
    return outcome;
}

void wait_idle() {
    std::unique_lock lock(g_mu);
    g_idle.wait(lock, [] { return g_running == 0; });
}

}  // namespace pelmora::runtime
