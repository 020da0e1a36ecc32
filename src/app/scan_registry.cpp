#include "app/scan_registry.hpp"

#include <mutex>

namespace pelmora::app {
namespace {

std::mutex g_mu;
std::multimap<std::string, CancelToken*> g_running;

}  // namespace

ScanTicket::ScanTicket(std::optional<std::string> scan_id) : listed_(scan_id.has_value()) {
    if (!listed_) return;
    std::lock_guard lock(g_mu);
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
    if (first == last) return false;
    for (auto it = first; it != last; ++it) it->second->cancel();
    return true;
}

}  // namespace pelmora::app
