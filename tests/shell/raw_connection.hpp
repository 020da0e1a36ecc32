#pragma once
// A plain TCP connection to the browser-mode server for the tests that need
// what an HTTP client library does not do: send a head a byte at a time,
// keep many connections open, pipeline requests, or look at the exact bytes
// of an answer.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace pelmora::test {

struct RawAnswer {
    int status = 0;
    std::string head;
    std::string body;
};

class RawConnection {
public:
    explicit RawConnection(int port);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    bool send(std::string_view bytes);
    // Reads until `needle` has arrived; false when the connection ends or
    // `timeout` passes first.
    bool read_until(std::string_view needle, std::chrono::seconds timeout = std::chrono::seconds(20));
    // The next whole answer (head and a Content-Length body), if it comes.
    std::optional<RawAnswer> read_answer(std::chrono::seconds timeout = std::chrono::seconds(20));
    // True once the server has closed the connection (everything it sent is
    // read and kept in `received()`).
    bool wait_closed(std::chrono::seconds timeout = std::chrono::seconds(20));
    // Something to read, or the end, right now.
    bool readable_now() const;
    void close();
    const std::string& received() const { return received_; }

private:
    // Reads once, waiting up to `timeout`; false at the end or on timeout.
    bool read_some(std::chrono::milliseconds timeout);

    int fd_ = -1;
    bool ended_ = false;
    std::string received_;
    size_t taken_ = 0;
};

}  // namespace pelmora::test
