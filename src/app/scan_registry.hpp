#pragma once
// The scans running under an id the caller chose, so that `cancel_scan` can
// reach them from another thread.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "base/cancel_token.hpp"
#include "base/reply.hpp"

namespace pelmora::app {

// A scan's stop switch, listed under the scan's id from the moment the scan
// is accepted (before its task has a thread) until it answers. Without an
// id it is listed nowhere and only its own scan sees it.
class ScanTicket {
public:
    explicit ScanTicket(std::optional<std::string> scan_id);
    ~ScanTicket();
    ScanTicket(const ScanTicket&) = delete;
    ScanTicket& operator=(const ScanTicket&) = delete;

    const CancelToken& token() const { return token_; }
    // Takes the switch off the list: no cancel reaches it any more.
    void unlist();

private:
    CancelToken token_;
    bool listed_ = false;
    std::multimap<std::string, CancelToken*>::iterator entry_;
};

// The id a command's arguments name ("scanId" holding a string), if any.
// Arguments of the wrong type are the command's own error to report.
std::optional<std::string> stated_scan_id(const Json& args);

// Runs `body` with the ticket's token (none: a token no one can reach) and
// unlists the ticket before answering. A scan that was told to stop answers
// "Scan cancelled", whatever its body returned, so a `true` from cancel_scan
// always means that answer.
Reply run_cancellable(ScanTicket* ticket, const std::function<Reply(const CancelToken&)>& body);

// Tells every scan listed under `scan_id` to stop; false when none is. Then
// the cancel is kept for a few seconds, and the first scan listed under that
// id meanwhile starts stopped.
bool cancel_scan(const std::string& scan_id);

}  // namespace pelmora::app
