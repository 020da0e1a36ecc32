/*
 * Finds the account behind the other end of a local TCP connection by reading the kernel's text
 * socket tables. local_peer_owner takes both ends of a connected socket and turns them into TcpEnd
 * values, with IPv4-mapped addresses cut to four bytes. It then searches /proc/net/tcp and then
 * /proc/net/tcp6 for the row that lists the peer as local and us as remote; that row's uid column
 * is the answer.
 */
#include "platform/socket_owner.hpp"

#include <netinet/in.h>

#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace pelmora::platform {
namespace {

// TIME_WAIT in the tables' "st" column.
constexpr unsigned kTimeWait = 0x06;

constexpr std::array<uint8_t, 12> kMappedPrefix = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};

TcpEnd end_of(const uint8_t* address, size_t size, uint16_t port) {
    TcpEnd end;
    end.port = port;
    // An IPv4-mapped IPv6 address (::ffff:a.b.c.d) keeps only its last four bytes, so it equals
    // the same IPv4 address as the other table writes it.
    if (size == 16 && std::memcmp(address, kMappedPrefix.data(), kMappedPrefix.size()) == 0) {
        address += kMappedPrefix.size();
        size = 4;
    }
    std::memcpy(end.address.data(), address, size);
    end.address_size = static_cast<uint8_t>(size);
    return end;
}

template <class T>
bool hex_value(std::string_view text, T& value) {
    auto [rest, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    // Any text left unparsed, or a value too large for T, counts as failure.
    return error == std::errc() && rest == text.data() + text.size();
}

// "0100007F:1F90" or its 32-digit IPv6 form: the address as host-order
// 32-bit words, then the port.
std::optional<TcpEnd> parse_end(std::string_view text) {
    size_t colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    std::string_view hex = text.substr(0, colon);
    if (hex.size() != 8 && hex.size() != 32) return std::nullopt;
    uint8_t bytes[16];
    for (size_t word = 0; word * 8 < hex.size(); ++word) {
        uint32_t value = 0;
        if (!hex_value(hex.substr(word * 8, 8), value)) return std::nullopt;
        std::memcpy(bytes + word * 4, &value, 4);
    }
    uint16_t port = 0;
    if (!hex_value(text.substr(colon + 1), port)) return std::nullopt;
    return end_of(bytes, hex.size() / 2, port);
}

std::vector<std::string_view> fields_of(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

std::string read_table(const char* path) {
    std::ifstream in(path);
    std::stringstream text;
    // A table that cannot be opened yields empty text, which matches no row.
    text << in.rdbuf();
    return text.str();
}

}  // namespace

std::optional<TcpEnd> tcp_end_of(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        // sin_addr already holds network-order bytes; only the port needs ntohs.
        return end_of(reinterpret_cast<const uint8_t*>(&v4.sin_addr), 4, ntohs(v4.sin_port));
    }
    if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        return end_of(reinterpret_cast<const uint8_t*>(&v6.sin6_addr), 16, ntohs(v6.sin6_port));
    }
    return std::nullopt;
}

std::optional<uint32_t> tcp_socket_owner(std::string_view table, const TcpEnd& local, const TcpEnd& remote) {
    // sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid ...
    // The first line names the columns and matches nothing.
    while (!table.empty()) {
        size_t end = table.find('\n');
        std::string_view line = table.substr(0, end);
        table = end == std::string_view::npos ? std::string_view() : table.substr(end + 1);
        auto fields = fields_of(line);
        // Lines with fewer than eight fields cannot carry a uid, and empty lines are among them.
        // The header line fails parse_end instead, since its address fields hold no colon.
        if (fields.size() < 8) continue;
        auto row_local = parse_end(fields[1]);
        auto row_remote = parse_end(fields[2]);
        unsigned state = 0;
        uint32_t uid = 0;
        if (!row_local || !row_remote || *row_local != local || *row_remote != remote) continue;
        if (!hex_value(fields[3], state) || state == kTimeWait) continue;
        // The uid column is decimal, unlike the hexadecimal address and state columns.
        auto [rest, error] = std::from_chars(fields[7].data(), fields[7].data() + fields[7].size(), uid);
        if (error != std::errc() || rest != fields[7].data() + fields[7].size()) continue;
        return uid;
    }
    return std::nullopt;
}

std::optional<uint32_t> local_peer_owner(int fd) {
    sockaddr_storage ours{}, theirs{};
    socklen_t len = sizeof ours;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&ours), &len) != 0) return std::nullopt;
    len = sizeof theirs;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&theirs), &len) != 0) return std::nullopt;
    auto local = tcp_end_of(ours);
    auto peer = tcp_end_of(theirs);
    if (!local || !peer) return std::nullopt;
    // A peer's IPv6 socket reaches an IPv4 server through a mapped address
    // and is listed in the IPv6 table.
    for (const char* path : {"/proc/net/tcp", "/proc/net/tcp6"})
        if (auto owner = tcp_socket_owner(read_table(path), *peer, *local)) return owner;
    return std::nullopt;
}

}  // namespace pelmora::platform
