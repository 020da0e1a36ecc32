#include "app/scan_registry.hpp"

#include <map>
#include <mutex>

namespace pelmora::app {
namespace {

std::mutex g_mu;
std::multimap<std::string, CancelToken*> g_running;

// Holds the token in the table for as long as the body runs, also when it throws.
class Registration {
public:
    Registration(const std::optional<std::string>& scan_id, CancelToken& token)
        : listed_(scan_id.has_value()) {
        if (!listed_) return;
        std::lock_guard lock(g_mu);
        entry_ = g_running.emplace(*scan_id, &token);
    }
    ~Registration() { end(); }
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

    void end() {
        if (!listed_) return;
        std::lock_guard lock(g_mu);
        g_running.erase(entry_);
        listed_ = false;
    }

private:
    bool listed_;
    std::multimap<std::string, CancelToken*>::iterator entry_;
};

}  // namespace

Reply run_cancellable(const std::optional<std::string>& scan_id,
                      const std::function<Reply(const CancelToken&)>& body) {
    CancelToken token;
    Registration registration(scan_id, token);
    Reply answer = body(token);
    // After this no cancel can reach the token, so the check below is final.
    registration.end();
    if (token.cancelled()) return fail(std::string(kScanCancelledError));
    return answer;
}

bool cancel_scan(const std::string& scan_id) {
    std::lock_guard lock(g_mu);
    auto [first, last] = g_running.equal_range(scan_id);
    if (first == last) return false;
    for (auto it = first; it != last; ++it) it->second->cancel();
    return true;
}

}  // namespace pelmora::app
