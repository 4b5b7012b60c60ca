#pragma once
// A TCP socket that speaks WebSocket by hand, byte for byte: for sending what no well-behaved
// client would (garbage, huge headers, text frames, oversized or fragmented messages) and reading
// how the server answers.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rl::server::test {

class RawSocket {
public:
    // Connects from `from` (another 127.0.0.x stands for another address) to the loopback port;
    // `receiveBuffer` > 0 shrinks the socket's receive window, for a reader that falls behind.
    explicit RawSocket(std::uint16_t port, const char* from = "127.0.0.1", int receiveBuffer = 0) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ >= 0 && receiveBuffer > 0) ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, from, &local.sin_addr);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd_ >= 0 && (::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
                         ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0)) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~RawSocket() {
        if (fd_ >= 0) ::close(fd_);
    }
    RawSocket(const RawSocket&) = delete;
    RawSocket& operator=(const RawSocket&) = delete;

    bool open() const { return fd_ >= 0; }
    std::uint16_t localPort() const {
        sockaddr_in at{};
        socklen_t size = sizeof at;
        return fd_ >= 0 && ::getsockname(fd_, reinterpret_cast<sockaddr*>(&at), &size) == 0 ? ntohs(at.sin_port) : 0;
    }
    bool send(std::string_view bytes) {
        while (fd_ >= 0 && !bytes.empty()) {
            const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return fd_ >= 0;
    }
    // Reads until `done` holds of what arrived, the server closes, or the time is up.
    template <class Done> const std::string& readUntil(Done done, double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (fd_ >= 0 && !eof_ && !done(in_) && std::chrono::steady_clock::now() < end) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            char buffer[8192];
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) eof_ = true;
            else in_.append(buffer, static_cast<std::size_t>(n));
        }
        return in_;
    }
    // True when the server closed the connection within the time.
    bool closedWithin(double seconds) {
        readUntil([](const std::string&) { return false; }, seconds);
        return eof_;
    }
    const std::string& received() const { return in_; }

private:
    int fd_ = -1;
    bool eof_ = false;
    std::string in_;
};

inline std::string UpgradeRequest(std::uint16_t port, const std::string& extraHeaders = "") {
    return "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
           "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
           "Sec-WebSocket-Version: 13\r\n" +
           extraHeaders + "\r\n";
}

// One client frame (masked, as a client must).
inline std::string Frame(std::uint8_t opcode, std::string_view payload, bool fin = true) {
    std::string out(1, static_cast<char>((fin ? 0x80 : 0) | opcode));
    const std::size_t n = payload.size();
    if (n < 126) {
        out += static_cast<char>(0x80 | n);
    } else if (n < 65536) {
        out += static_cast<char>(0x80 | 126);
        out += static_cast<char>(n >> 8);
        out += static_cast<char>(n & 0xFF);
    } else {
        out += static_cast<char>(0x80 | 127);
        for (int shift = 56; shift >= 0; shift -= 8) out += static_cast<char>((n >> shift) & 0xFF);
    }
    const char mask[4] = {0x12, 0x34, 0x56, 0x78};
    out.append(mask, 4);
    for (std::size_t i = 0; i < n; ++i) out += static_cast<char>(payload[i] ^ mask[i % 4]);
    return out;
}

struct ServerFrame {
    std::uint8_t opcode = 0;
    std::string payload;
};

// The frames after the handshake's answer, as far as they are whole.
inline std::vector<ServerFrame> FramesIn(const std::string& received) {
    std::vector<ServerFrame> frames;
    std::size_t at = received.find("\r\n\r\n");
    if (at == std::string::npos) return frames;
    at += 4;
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(received[i]); };
    while (at + 2 <= received.size()) {
        std::size_t n = byte(at + 1) & 0x7F, head = 2;
        if (n == 126) {
            if (at + 4 > received.size()) break;
            n = (std::size_t(byte(at + 2)) << 8) | byte(at + 3);
            head = 4;
        } else if (n == 127) {
            if (at + 10 > received.size()) break;
            n = 0;
            for (int i = 0; i < 8; ++i) n = (n << 8) | byte(at + 2 + std::size_t(i));
            head = 10;
        }
        if (at + head + n > received.size()) break;
        frames.push_back({static_cast<std::uint8_t>(byte(at) & 0x0F), received.substr(at + head, n)});
        at += head + n;
    }
    return frames;
}

// The code of the server's close frame, if one came.
inline std::optional<int> CloseCode(const std::string& received) {
    for (const ServerFrame& f : FramesIn(received))
        if (f.opcode == 8 && f.payload.size() >= 2)
            return (static_cast<std::uint8_t>(f.payload[0]) << 8) | static_cast<std::uint8_t>(f.payload[1]);
    return std::nullopt;
}

}  // namespace rl::server::test
