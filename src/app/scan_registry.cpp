#include "app/scan_registry.hpp"

#include <algorithm>
#include <chrono>
#include <deque>
#include <mutex>
#include <utility>

namespace pelmora::app {
namespace {

using Clock = std::chrono::steady_clock;

// Browser mode sends a scan and its cancel on separate connections, so a
// cancel can overtake the scan it names. It is kept this long for a scan
// that has not been listed yet; a scan that never comes lets it lapse.
constexpr auto kEarlyCancelKept = std::chrono::seconds(5);
// Ids that are never used must not pile up.
constexpr size_t kMaxEarlyCancels = 256;

std::mutex g_mu;
std::multimap<std::string, CancelToken*> g_running;
std::deque<std::pair<std::string, Clock::time_point>> g_early;  // oldest first

void forget_lapsed_cancels() {
    const auto now = Clock::now();
    while (!g_early.empty() &&
           (now - g_early.front().second > kEarlyCancelKept || g_early.size() > kMaxEarlyCancels))
        g_early.pop_front();
}

// Takes an early cancel for `scan_id` off the list; whether there was one.
bool take_early_cancel(const std::string& scan_id) {
    forget_lapsed_cancels();
    auto it = std::ranges::find(g_early, scan_id, &std::pair<std::string, Clock::time_point>::first);
    if (it == g_early.end()) return false;
    g_early.erase(it);
    return true;
}

}  // namespace

ScanTicket::ScanTicket(std::optional<std::string> scan_id) : listed_(scan_id.has_value()) {
    if (!listed_) return;
    std::lock_guard lock(g_mu);
    if (take_early_cancel(*scan_id)) token_.cancel();
    entry_ = g_running.emplace(std::move(*scan_id), &token_);
}

ScanTicket::~ScanTicket() {
    unlist();
}

void ScanTicket::unlist() {
    std::lock_guard lock(g_mu);
    if (!listed_) return;
    g_running.erase(entry_);
    listed_ = false;
}

std::optional<std::string> stated_scan_id(const Json& args) {
    if (!args.is_object()) return std::nullopt;
    auto it = args.find("scanId");
    if (it == args.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

Reply run_cancellable(ScanTicket* ticket, const std::function<Reply(const CancelToken&)>& body) {
    std::optional<ScanTicket> own;
    if (!ticket) ticket = &own.emplace(std::nullopt);
    Reply answer = body(ticket->token());
    // After this no cancel can reach the token, so the check below is final.
    ticket->unlist();
    if (ticket->token().cancelled()) return fail(std::string(kScanCancelledError));
    return answer;
}

bool cancel_scan(const std::string& scan_id) {
    std::lock_guard lock(g_mu);
    auto [first, last] = g_running.equal_range(scan_id);
    if (first == last) {
        g_early.emplace_back(scan_id, Clock::now());
        forget_lapsed_cancels();
        return false;
    }
    for (auto it = first; it != last; ++it) it->second->cancel();
    return true;
}

}  // namespace pelmora::app
