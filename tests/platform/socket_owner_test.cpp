// Finding the account behind the other end of a local TCP connection.
#include "platform/socket_owner.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace pelmora::platform {
namespace {

// Builds an IPv4 socket address, with the port in network order, and converts it; the dereference
// takes the conversion to succeed for AF_INET.
TcpEnd v4(const char* address, uint16_t port) {
    sockaddr_storage storage{};
    // storage is zeroed first, so the fields not set here stay zero.
    auto& in = reinterpret_cast<sockaddr_in&>(storage);
    in.sin_family = AF_INET;
    in.sin_port = htons(port);
    ::inet_pton(AF_INET, address, &in.sin_addr);
    return *tcp_end_of(storage);
}

TcpEnd v6(const char* address, uint16_t port) {
    sockaddr_storage storage{};
    auto& in = reinterpret_cast<sockaddr_in6&>(storage);
    in.sin6_family = AF_INET6;
    in.sin6_port = htons(port);
    ::inet_pton(AF_INET6, address, &in.sin6_addr);
    return *tcp_end_of(storage);
}

// As this machine's kernel writes them: addresses in host-order words
// (127.0.0.1 is 0100007F), ports in hex (8080 is 1F90).
constexpr const char* kTcp =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
    "   0: 0100007F:1F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 111 1 0 100 "
    "0 0 10 0\n"
    "   1: 0100007F:D431 0100007F:1F90 01 00000000:00000000 00:00000000 00000000  1001        0 222 1 0 20 4 "
    "30 10 -1\n"
    "   2: 0100007F:1F90 0100007F:D431 01 00000000:00000000 00:00000000 00000000     0        0 333 1 0 20 4 "
    "30 10 -1\n"
    "   3: 0100007F:D435 0100007F:1F90 06 00000000:00000000 03:00000F3C 00000000     0        0 0 3 0\n"
    "   4: 0200007F:D436 0100007F:1F90 01 00000000:00000000 00:00000000 00000000  1004        0 444 1 0 20 4 "
    "30 10 -1\n";

// The test cases take the first row as a mapped IPv4 peer owned by 1002 and the second as an ::1
// loopback socket owned by 1003.
constexpr const char* kTcp6 =
    "  sl  local_address                         remote_address                        st tx_queue rx_queue "
    "tr "
    "tm->when retrnsmt   uid  timeout inode\n"
    "   0: 0000000000000000FFFF00000100007F:D432 0000000000000000FFFF00000100007F:1F90 01 00000000:00000000 "
    "00:00000000 00000000  1002        0 555 1 0 20 4 30 10 -1\n"
    "   1: 00000000000000000000000001000000:D433 00000000000000000000000001000000:1F90 01 00000000:00000000 "
    "00:00000000 00000000  1003        0 666 1 0 20 4 30 10 -1\n";

// Each case asks for the row whose local and remote ends equal the given pair, with the uid column
// as the answer; swapping the two ends finds a different row, or none.
TEST(SocketOwner, FindsTheRowOfBothEndsInEitherTable) {
    const TcpEnd server = v4("127.0.0.1", 8080);
    struct Case {
        const char* what;
        const char* table;
        TcpEnd local, remote;
        std::optional<uint32_t> owner;
    } cases[] = {
        {"a peer's IPv4 socket", kTcp, v4("127.0.0.1", 0xD431), server, 1001},
        {"the server's own end, asked the other way round", kTcp, server, v4("127.0.0.1", 0xD431), 0},
        {"another loopback address", kTcp, v4("127.0.0.2", 0xD436), server, 1004},
        {"a closed connection in TIME_WAIT owns nothing", kTcp, v4("127.0.0.1", 0xD435), server,
         std::nullopt},
        {"the same port towards another server", kTcp, v4("127.0.0.1", 0xD431), v4("127.0.0.1", 8081),
         std::nullopt},
        {"a port no row has", kTcp, v4("127.0.0.1", 0xD499), server, std::nullopt},
        {"an IPv6 socket reaching the IPv4 server", kTcp6, v4("127.0.0.1", 0xD432), server, 1002},
        {"an IPv6 loopback socket", kTcp6, v6("::1", 0xD433), v6("::1", 8080), 1003},
        {"an IPv4 peer is not an IPv6 one", kTcp6, v4("127.0.0.1", 0xD433), server, std::nullopt},
        {"an empty table", "", v4("127.0.0.1", 0xD431), server, std::nullopt},
        {"a garbled row", "   1: 0100007F:D431 0100007F:1F90 01 x y z 10x1\n", v4("127.0.0.1", 0xD431),
         server, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(tcp_socket_owner(c.table, c.local, c.remote), c.owner) << c.what;
}

TEST(SocketOwner, MappedAddressesAreTheirIPv4Form) {
    // The mapped form equals the IPv4 end; ::1 stays distinct from 127.0.0.1.
    EXPECT_EQ(v6("::ffff:127.0.0.1", 80), v4("127.0.0.1", 80));
    EXPECT_NE(v6("::1", 80), v4("127.0.0.1", 80));
}

// The reader against the live tables: both ends of a real connection are
// this process's.
TEST(SocketOwner, TheOtherEndOfALiveConnectionIsOurs) {
    int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    // The port stays 0, so the kernel picks one; getsockname below reads it back before
    // connecting.
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    int accepted = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(accepted, 0);
    // Both ends of the connection belong to this process, so both answer its effective uid.
    EXPECT_EQ(local_peer_owner(accepted), ::geteuid());
    EXPECT_EQ(local_peer_owner(client), ::geteuid());
    // A listening socket has no peer, so there is no connection row to find.
    EXPECT_EQ(local_peer_owner(listener), std::nullopt) << "a listening socket has no peer";
    for (int fd : {accepted, client, listener}) ::close(fd);
}

}  // namespace
}  // namespace pelmora::platform
