/*
 * Opens many TCP connections on one epoll, upgrades each to WebSocket and then exchanges binary
 * frames with the server. Sending only appends a frame to a connection's output buffer; flush or
 * pump hands the buffers to the sockets. Incoming bytes gather in an input buffer until whole
 * frames can be cut from it, which go to the callback with the connection's index. That index, its
 * position in the connection list, also links epoll events and pending writes to it, so the list
 * must keep its order. There is no locking: one thread at a time may use an object.
 */
#pragma once
// Many WebSocket clients in one thread, for load benchmarks, with the interface of Crowd: plain
// non-blocking TCP sockets speaking the protocol by hand (masked binary frames out, pongs to the
// server's pings), woken through one epoll. As lean as a client can be, so the figures measure
// the server.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "Crowd.h"

namespace rl::bench {

class WsCrowd {
public:
    using Receive = Crowd::Receive;

    // Connects in waves below the server's bound on half-open handshakes from one address.
    WsCrowd(std::uint16_t port, std::size_t count) : epoll_(epoll_create1(EPOLL_CLOEXEC)) {
        // Every 24th connection, and the last, waits for all before it: at i = 23 the loop pumps
        // until 24 are upgraded, at i = 47 until 48. After 10 seconds it goes on regardless, so
        // callers compare connected() with size().
        constexpr std::size_t kWave = 24;
        for (std::size_t i = 0; i < count; ++i) {
            Conn c;
            c.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            const int one = 1;
            setsockopt(c.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            // From 254 loopback addresses in turn: crowds connecting at once in other threads stay
            // below the per-address bound too.
            sockaddr_in from{};
            from.sin_family = AF_INET;
            from.sin_addr.s_addr = htonl(INADDR_LOOPBACK + static_cast<std::uint32_t>(i % 254));
            ::bind(c.fd, reinterpret_cast<sockaddr*>(&from), sizeof from);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(port);
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            ::connect(c.fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
            // Queued before the TCP connect has finished; the first writable event makes pump send
            // it.
            c.out = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                    "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
            epoll_event e{};
            e.events = EPOLLIN | EPOLLOUT;
            // The index and not a pointer, because push_back may move the connections to new
            // memory.
            e.data.u64 = conns_.size();
            epoll_ctl(epoll_, EPOLL_CTL_ADD, c.fd, &e);
            conns_.push_back(std::move(c));
            if (i % kWave == kWave - 1 || i + 1 == count) {
                const double waveEnd = Now() + 10;
                while (connected_ < conns_.size() && Now() < waveEnd) pump(1, nullptr);
            }
        }
    }
    ~WsCrowd() {
        for (Conn& c : conns_) ::close(c.fd);
        ::close(epoll_);
    }
    WsCrowd(const WsCrowd&) = delete;
    WsCrowd& operator=(const WsCrowd&) = delete;

    std::size_t connected() const { return connected_; }
    std::size_t size() const { return conns_.size(); }

    void send(std::size_t peer, std::span<const std::uint8_t> bytes, bool) { frame(conns_[peer], 0x82, bytes); }
    // A connection can be listed twice, when pump's own write cleared its flag and another frame
    // followed; the second write just carries on with whatever is left.
    void flush() {
        for (std::size_t i : dirty_) write(conns_[i]);
        dirty_.clear();
    }
    // Waits up to ms for the first batch only. A full batch of 256 suggests more is ready, so it
    // asks again without waiting; a smaller one ends the loop. The closing flush sends the pongs
    // and whatever the callback queued.
    void pump(std::uint32_t ms, const Receive& receive) {
        epoll_event events[256];
        int n = epoll_wait(epoll_, events, 256, static_cast<int>(ms));
        while (n > 0) {
            for (int k = 0; k < n; ++k) {
                Conn& c = conns_[events[k].data.u64];
                if (events[k].events & EPOLLOUT) write(c);
                if (events[k].events & (EPOLLIN | EPOLLHUP | EPOLLERR)) read(events[k].data.u64, c, receive);
            }
            n = n == 256 ? epoll_wait(epoll_, events, 256, 0) : 0;
        }
        flush();
    }
    bool pumpUntil(const std::function<bool()>& done, const Receive& receive, double seconds = 60) {
        return PumpUntil(*this, done, receive, seconds);
    }

private:
    // Does not close fd itself; the destructor of WsCrowd does. wantsOut mirrors the epoll
    // registration and starts true because the constructor registers EPOLLOUT.
    struct Conn {
        int fd = -1;
        bool upgraded = false, dirty = false, wantsOut = true;
        std::string in, out;
    };

    // The length byte carries the mask bit, 0x80. Below 126 it holds the length itself; from 126
    // to 65,535 it holds 126 and two big-endian bytes follow, so a length of 300 goes out as FE 01
    // 2C. Payloads must not be longer than that. c must be an element of conns_, as its index is
    // worked out from its address.
    void frame(Conn& c, std::uint8_t head, std::span<const std::uint8_t> payload) {
        const std::size_t n = payload.size();
        c.out += static_cast<char>(head);
        if (n < 126) {
            c.out += static_cast<char>(0x80 | n);
        } else {
            c.out += static_cast<char>(0x80 | 126);
            c.out += static_cast<char>(n >> 8);
            c.out += static_cast<char>(n & 0xFF);
        }
        c.out.append(4, '\0');  // a zero mask: the bytes go as they are
        c.out.append(reinterpret_cast<const char*>(payload.data()), n);
        if (!c.dirty) {
            c.dirty = true;
            dirty_.push_back(static_cast<std::size_t>(&c - conns_.data()));
        }
    }
    void write(Conn& c) {
        c.dirty = false;
        while (!c.out.empty()) {
            const ssize_t n = ::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
            // A full socket buffer or an error ends the loop; the rest stays in out for a later
            // write.
            if (n <= 0) break;
            c.out.erase(0, static_cast<std::size_t>(n));
        }
        const bool wants = !c.out.empty();
        // This epoll is level-triggered, so EPOLLOUT left on with nothing to send would end every
        // wait at once.
        if (wants != c.wantsOut) {
            c.wantsOut = wants;
            epoll_event e{};
            e.events = EPOLLIN | (wants ? EPOLLOUT : 0u);
            e.data.u64 = static_cast<std::size_t>(&c - conns_.data());
            epoll_ctl(epoll_, EPOLL_CTL_MOD, c.fd, &e);
        }
    }
    void read(std::size_t index, Conn& c, const Receive& receive) {
        char buffer[65536];
        for (ssize_t n; (n = ::recv(c.fd, buffer, sizeof buffer, 0)) > 0;) c.in.append(buffer, static_cast<std::size_t>(n));
        std::size_t at = 0;
        if (!c.upgraded) {
            const std::size_t end = c.in.find("\r\n\r\n");
            if (end == std::string::npos) return;
            c.upgraded = c.in.rfind("HTTP/1.1 101", 0) == 0;
            connected_ += c.upgraded;
            // Frames may arrive in the same read as the headers, so parsing goes on right behind
            // them.
            at = end + 4;
        }
        const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(c.in[i]); };
        while (at + 2 <= c.in.size()) {
            std::size_t n = byte(at + 1) & 0x7F, head = 2;
            if (n == 126) {
                if (at + 4 > c.in.size()) break;
                n = (std::size_t(byte(at + 2)) << 8) | byte(at + 3);
                head = 4;
            } else if (n == 127) {
                if (at + 10 > c.in.size()) break;
                n = 0;
                for (int i = 0; i < 8; ++i) n = (n << 8) | byte(at + 2 + std::size_t(i));
                head = 10;
            }
            // An incomplete frame stays in c.in and is parsed again from its first byte after the
            // next read.
            if (at + head + n > c.in.size()) break;
            const std::uint8_t opcode = byte(at) & 0x0F;
            const auto* payload = reinterpret_cast<const std::uint8_t*>(c.in.data() + at + head);
            // The payload points into c.in, so it is valid only during the call; frames the
            // callback sends go to out and leave it alone.
            if (opcode == 2 && receive) receive(index, {payload, n});
            if (opcode == 9) frame(c, 0x8A, {payload, n});  // a ping: its pong
            at += head + n;
        }
        c.in.erase(0, at);
    }

    int epoll_;
    std::vector<Conn> conns_;
    std::vector<std::size_t> dirty_;
    std::size_t connected_ = 0;
};

}  // namespace rl::bench
