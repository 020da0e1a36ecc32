#pragma once
// One browser-mode connection as the HTTP library's stream. Bytes are read
// through a buffer of our own, so the request head can be collected against
// a total deadline before the library parses it (the library's own reads
// only time out between two bytes, which a peer sending a byte a second never
// triggers). Every wait also watches the server's stop signal.
#include <httplib.h>

#include <chrono>
#include <string>
#include <string_view>

namespace pelmora::shell {

struct StreamTimeouts {
    // Longest wait for the next bytes while a request is read, and for room
    // to send while an answer is written.
    std::chrono::milliseconds read{5000};
    std::chrono::milliseconds write{5000};
};

enum class HeadWait {
    Ready,
    // No byte of a request arrived within the idle time.
    Idle,
    // The head began but did not end within the head time.
    Late,
    // The head grew beyond its size limit.
    TooLarge,
    Closed,
    Stopping,
};

class SocketStream final : public httplib::Stream {
public:
    // `stop_fd` turns readable when the server stops.
    SocketStream(int sock, int stop_fd, StreamTimeouts timeouts);

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return sock_; }

    // Collects the next request head: its first byte must come within
    // `idle`, its last within `head_time` of the first. Nothing is consumed;
    // on Ready `head` views the head's text until the next read.
    HeadWait wait_for_head(std::chrono::milliseconds idle, std::chrono::milliseconds head_time,
                           size_t max_head, std::string_view& head);

    // Adds `line` (ending in CRLF) as the last header line of the head
    // wait_for_head answered, `head_size` bytes long; the head it viewed is
    // no longer valid.
    void add_header_line(size_t head_size, std::string_view line);

    // Sends everything, or fails.
    bool send_all(std::string_view text);

    // Ends an answer sent before the request was read: no more sending, then
    // what the peer still sends is dropped for up to `linger`, so closing does
    // not reset the connection before the peer could read the answer.
    void finish_early(std::chrono::milliseconds linger);

private:
    enum class Ready { Yes, TimedOut, Stopping };
    Ready wait(short events, std::chrono::milliseconds timeout) const;
    // Appends at most `most` bytes read off the socket to the buffer;
    // answers what recv answered.
    ssize_t fill(size_t most);

    int sock_;
    int stop_fd_;
    StreamTimeouts timeouts_;
    std::string buffer_;
    size_t consumed_ = 0;
};

}  // namespace pelmora::shell
