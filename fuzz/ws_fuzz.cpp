// libFuzzer target for the WebSocket message path: a real WebSocket listener and server core in
// this process, fed each input over a loopback TCP connection, as a browser's bytes would come.
// Input: a flags byte (0x01: the upgrade handshake first; 0x02: the rest goes raw, unframed),
// then chunks of [frame byte][length byte][payload]. The frame byte: low four bits the opcode,
// 0x80 the final fragment, 0x40 the server is serviced after it. Nothing may crash the server,
// and after each input it must still welcome an honest client.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <string>

#include "protocol/Codec.h"
#include "server/ServerCore.h"
#include "server/WsTransport.h"

namespace {

using namespace rl;

struct Server {
    std::unique_ptr<server::WsTransport> ws;
    std::unique_ptr<server::ServerCore> core;
    double now = 0;
};

Server& TheServer() {
    static Server s = [] {
        Server made;
        std::string error;
        auto rules = server::RoomRules::Load(REVLINE_FUZZ_CONTENT_DIR, error);
        server::WsListenOptions options;
        options.port = 0;
        made.ws = rules ? server::WsTransport::Listen(options, error) : nullptr;
        if (!made.ws) {
            std::fprintf(stderr, "%s\n", error.c_str());
            __builtin_trap();
        }
        server::ServerConfig config;
        // Every input comes from one address: no per-address limit, or most would meet only that.
        config.address.maxPerAddress = 0;
        config.address.connectRate = 0;
        made.core = std::make_unique<server::ServerCore>(*made.ws, config, std::move(*rules));
        return made;
    }();
    return s;
}

void Service(Server& s, int rounds) {
    for (int i = 0; i < rounds; ++i) {
        s.ws->service(*s.core);
        s.core->tick(s.now += 0.05);
        s.ws->flush();
    }
}

// Each input from the next of 200 loopback addresses: a handshake left half-open holds its
// address's share of the bound until it times out, so one address would soon be turned away.
int Connect(std::uint16_t port) {
    static unsigned next = 0;
    const std::uint32_t source = INADDR_LOOPBACK + 1 + next++ % 200;
    for (int attempt = 0;; ++attempt) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The port is picked at connect, against the whole address pair: picked at bind, it could
        // be one still in TIME_WAIT towards the server, and the connect would fail.
        const int on = 1;
        ::setsockopt(fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &on, sizeof on);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        from.sin_addr.s_addr = htonl(source);
        ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) return fd;
        const int why = errno;
        ::close(fd);
        if (attempt == 20) {
            std::fprintf(stderr, "cannot connect to the listener: %s\n", std::strerror(why));
            __builtin_trap();
        }
        ::usleep(10000);
    }
}

void Send(int fd, const std::string& bytes) { (void)::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT); }

// What the server sent so far (without waiting).
std::string Drain(int fd) {
    std::string in;
    char buffer[16384];
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0;) in.append(buffer, std::size_t(n));
    return in;
}

// Services the server until `done`, for at most a few seconds of wall clock: some of what the
// listener does waits on its timers, so a count of rounds alone would be a race with the clock
// on a busy machine.
template <class Done>
bool ServiceUntil(Server& s, Done done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (int i = 0; !done(); ++i) {
        if (std::chrono::steady_clock::now() > end) return false;
        Service(s, 1);
        if (i >= 50) ::usleep(1000);
    }
    return true;
}

bool Upgrade(Server& s, int fd, std::string& in) {
    Send(fd, "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
             "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
    ServiceUntil(s, [&] {
        in += Drain(fd);
        return in.find("\r\n\r\n") != std::string::npos;
    });
    if (in.rfind("HTTP/1.1 101", 0) == 0) return true;
    std::fprintf(stderr, "no upgrade: %zu half-open, answer \"%s\"\n", s.ws->halfOpen(), in.substr(0, 200).c_str());
    return false;
}

// Half-open handshakes end by the handshake timeout at the latest: past it, all are gone.
void WaitOutHandshakes(Server& s) {
    for (int i = 0; i < 800 && s.ws->halfOpen() > 0; ++i) {
        Service(s, 1);
        ::usleep(10000);
    }
    if (s.ws->halfOpen() > 0) __builtin_trap();
}

std::string Frame(std::uint8_t head, std::span<const std::uint8_t> payload) {
    std::string out(1, static_cast<char>(head & 0x8F));
    const std::size_t n = payload.size();
    if (n < 126) {
        out += static_cast<char>(0x80 | n);
    } else {
        out += static_cast<char>(0x80 | 126);
        out += static_cast<char>(n >> 8);
        out += static_cast<char>(n & 0xFF);
    }
    const char mask[4] = {0x5a, 0x01, 0x7e, 0x33};
    out.append(mask, 4);
    for (std::size_t i = 0; i < n; ++i) out += static_cast<char>(payload[i] ^ mask[i % 4]);
    return out;
}

void Play(Server& s, std::span<const std::uint8_t> data) {
    const std::uint8_t flags = data.empty() ? 1 : data[0];
    const int fd = Connect(s.ws->port());
    std::string in;
    if ((flags & 1) && !Upgrade(s, fd, in)) __builtin_trap();
    std::size_t at = 1;
    if (flags & 2) {
        if (data.size() > 1) Send(fd, std::string(data.begin() + 1, data.end()));
    } else {
        while (at + 2 <= data.size()) {
            const std::size_t n = std::min<std::size_t>(data[at + 1], data.size() - at - 2);
            Send(fd, Frame(data[at], data.subspan(at + 2, n)));
            if (data[at] & 0x40) Service(s, 1);
            at += 2 + n;
        }
    }
    Service(s, 4);
    Drain(fd);
    ::close(fd);
    for (int i = 0; i < 100 && !s.ws->idle(); ++i) Service(s, 1);
}

// An honest client still gets its Welcome.
void CheckStillServing(Server& s) {
    const int fd = Connect(s.ws->port());
    std::string in;
    if (!Upgrade(s, fd, in)) __builtin_trap();
    const auto hello = proto::Encode(
        proto::Hello{proto::kProtocolVersion, "revline", "1", "eu", "honest-user", "honest-install-token"});
    Send(fd, Frame(0x82, hello));
    const bool welcomed = ServiceUntil(s, [&] {
        in += Drain(fd);
        // The first frame after the handshake's answer: binary, short, a Welcome.
        const std::size_t at = in.find("\r\n\r\n") + 4;
        return in.size() > at + 2 && static_cast<std::uint8_t>(in[at]) == 0x82 &&
               in[at + 2] == static_cast<char>(proto::Kind::Welcome);
    });
    if (!welcomed) __builtin_trap();
    ::close(fd);
    for (int i = 0; i < 100 && !s.ws->idle(); ++i) Service(s, 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Server& s = TheServer();
    Play(s, {data, size});
    static unsigned runs = 0;
    if (++runs % 64 == 0) CheckStillServing(s);
    if (runs % 4096 == 0) WaitOutHandshakes(s);
    return 0;
}
