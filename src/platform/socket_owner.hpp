#pragma once
// Who owns the other end of a TCP connection made on this machine, from the
// kernel's socket tables (/proc/net/tcp and /proc/net/tcp6): the row whose
// local end is our peer's address and whose remote end is ours carries the
// account that made the peer's socket.
#include <sys/socket.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace pelmora::platform {

struct TcpEnd {
    // IPv4 addresses as 4 bytes (IPv4-mapped IPv6 ones too), others as 16,
    // in network order.
    std::array<uint8_t, 16> address{};
    uint8_t address_size = 0;
    uint16_t port = 0;

    bool operator==(const TcpEnd&) const = default;
};

// The end a socket address names; nullopt for anything but IPv4 and IPv6.
std::optional<TcpEnd> tcp_end_of(const sockaddr_storage& address);

// The owner (uid) of the socket with ends `local` and `remote` in the text of
// one of the tables, as the kernel of this machine writes it (addresses in
// host-order words). A connection in TIME_WAIT has no owner any more (the
// table says 0) and is not found.
std::optional<uint32_t> tcp_socket_owner(std::string_view table, const TcpEnd& local, const TcpEnd& remote);

// The owner of the socket at the other end of the connected socket `fd`, when
// that end is on this machine; nullopt when no table lists it.
std::optional<uint32_t> local_peer_owner(int fd);

}  // namespace pelmora::platform
