/*
 * Moves protocol messages over one libwebsockets client connection. Connect makes the context and
 * starts the handshake; Send only queues, and the writeable callback drains that queue into
 * lws_write. Incoming pieces gather into whole messages, which become events that wait for Poll to
 * hand them over. lws runs the callbacks inside the calls made here, so nothing moves unless Poll,
 * Flush or Disconnect services the context. Once the connection has ended, Poll delivers the last
 * events and then destroys the context.
 */
#ifndef __EMSCRIPTEN__
// The native WebSocket client: libwebsockets (the library the server listens with), one small
// client context per connection, serviced without waiting from Poll.
#include <libwebsockets.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/core/Log.h"
#include "platform/net/WebSocketTransport.h"

namespace rl {
namespace {

// Given to lws as its own timeout and also checked in Poll, so a stalled handshake ends either
// way.
constexpr std::chrono::seconds kConnectTimeout{8};
constexpr std::chrono::milliseconds kGoodbyeWait{300};
// Close codes 4000-4999 carry the server's cause, as ENet's disconnect data does.
constexpr int kCauseCloseBase = 4000;
// What a client may send in one message (the server closes on more).
constexpr std::size_t kMaxIncomingBytes = 256 * 1024;

// No retry table, so lws never reconnects by itself; a connection silent for 2 seconds is pinged,
// and after 5 seconds without proof of life it is hung up.
const lws_retry_bo_t kKeepalive = {nullptr, 0, 0, 2, 5, 0};

class NativeWebSocketTransport final : public ByteTransport {
public:
    explicit NativeWebSocketTransport(ServerAddress server) : server_(std::move(server)) {}
    ~NativeWebSocketTransport() override { Release(); }
    NativeWebSocketTransport(const NativeWebSocketTransport&) = delete;
    NativeWebSocketTransport& operator=(const NativeWebSocketTransport&) = delete;

    bool Connect() override;
    void Send(std::span<const uint8_t> bytes, Delivery delivery) override;
    void Poll(std::vector<TransportEvent>& out) override;
    void Flush() override {
        // Events raised by this pass stay queued until the next Poll.
        if (context_) lws_service(context_, -1);
    }
    void Disconnect() override;

    int Callback(lws* wsi, lws_callback_reasons reason, void* in, std::size_t len);

private:
    struct Outgoing {
        std::vector<uint8_t> bytes;  // LWS_PRE bytes of room, then the message
        uint64_t streamKey = 0;      // 0: reliable; else kind and object of a stream
    };
    void Ended(uint32_t reason);
    int Writable(lws* wsi);
    void Release();

    ServerAddress server_;
    std::string hostHeader_;
    lws_context* context_ = nullptr;
    lws* wsi_ = nullptr;
    std::chrono::steady_clock::time_point connectStarted_;
    bool connected_ = false, ended_ = false, closing_ = false;
    uint32_t closeCause_ = 0;
    std::vector<Outgoing> out_;
    // Index of the first unsent entry in out_; those before it are already written and stay until
    // the whole queue is drained.
    std::size_t head_ = 0;
    std::vector<uint8_t> in_;
    std::vector<TransportEvent> events_;
};

// lws takes a plain function, so the object is found through the context's user pointer, which
// Connect sets to this.
int Thunk(lws* wsi, lws_callback_reasons reason, void*, void* in, std::size_t len) {
    lws_context* context = lws_get_context(wsi);
    auto* self = context ? static_cast<NativeWebSocketTransport*>(lws_context_user(context)) : nullptr;
    return self ? self->Callback(wsi, reason, in, len) : 0;
}

// The receive buffer is 4096 bytes, so a longer message reaches Callback in pieces; the null entry
// ends the table.
const lws_protocols kProtocols[] = {
    {"revline", Thunk, 0, 4096, 0, nullptr, 0},
    {nullptr, nullptr, 0, 0, 0, nullptr, 0},
};

// A stream's identity among what waits to be sent: its kind and object.
uint64_t StreamKey(std::span<const uint8_t> bytes) {
    // Too short to hold a kind and an object: key 0 queues it like a reliable message, never
    // replaced.
    if (bytes.size() < 5) return 0;
    uint32_t view = 0;
    std::memcpy(&view, bytes.data() + 1, 4);
    // The kind fills the top byte and the object the low 32 bits: kind 3, object 7 gives
    // 0x0300000000000007.
    return (uint64_t(bytes[0]) << 56) | view;
}

bool NativeWebSocketTransport::Connect() {
    if (context_) return false;
    static std::once_flag quiet;
    // The log level is global to the library, so it is set once per process.
    std::call_once(quiet, [] { lws_set_log_level(LLL_ERR, nullptr); });
    const bool tls = server_.scheme == ServerScheme::Wss;
    lws_context_creation_info info{};
    info.port = CONTEXT_PORT_NO_LISTEN;
    info.protocols = kProtocols;
    info.user = this;
    info.fd_limit_per_thread = 8;  // one socket and lws's own few
    info.retry_and_idle_policy = &kKeepalive;
    info.timeout_secs = static_cast<unsigned>(kConnectTimeout.count());
    if (tls) info.options |= LWS_SERVER_OPTION_DO_SSL_GLOBAL_INIT;
    context_ = lws_create_context(&info);
    if (!context_) return false;
    // A colon in the host means a literal IPv6 address, which needs brackets before the port:
    // "::1" and 7000 give "[::1]:7000".
    const bool v6 = server_.host.find(':') != std::string::npos;
    hostHeader_ = (v6 ? "[" + server_.host + "]" : server_.host) + ":" + std::to_string(server_.port);
    lws_client_connect_info connect{};
    connect.context = context_;
    connect.address = server_.host.c_str();
    connect.port = server_.port;
    connect.path = "/";
    connect.host = hostHeader_.c_str();
    connect.ssl_connection = tls ? LCCSCF_USE_SSL : 0;
    connect.protocol = nullptr;  // the server's one protocol
    connect.retry_and_idle_policy = &kKeepalive;
    connect.pwsi = &wsi_;
    connectStarted_ = std::chrono::steady_clock::now();
    // The call can fail after Callback has already reported the error. Then ended_ is set, Connect
    // still returns true, and the caller learns of the failure from the Disconnected event in
    // Poll.
    if (!lws_client_connect_via_info(&connect) && !ended_) {
        Log::Error("room service: cannot open a WebSocket to " + hostHeader_);
        Release();
        return false;
    }
    return true;
}

void NativeWebSocketTransport::Send(std::span<const uint8_t> bytes, Delivery delivery) {
    if (!context_ || ended_ || closing_ || bytes.empty()) return;
    const uint64_t key = delivery == Delivery::UnreliableSequenced ? StreamKey(bytes) : 0;
    // The search starts at head_, since earlier entries are already written. A replacement keeps
    // the old entry's place: with A1, R queued, sending A2 leaves A2, R.
    if (key)
        for (std::size_t i = head_; i < out_.size(); ++i)
            if (out_[i].streamKey == key) {
                // The unsent older state of this object is worth nothing now.
                out_[i].bytes.resize(LWS_PRE + bytes.size());
                std::memcpy(out_[i].bytes.data() + LWS_PRE, bytes.data(), bytes.size());
                return;
            }
    Outgoing o;
    o.bytes.resize(LWS_PRE + bytes.size());
    std::memcpy(o.bytes.data() + LWS_PRE, bytes.data(), bytes.size());
    o.streamKey = key;
    out_.push_back(std::move(o));
    // Before the handshake is over the message just waits; the established callback asks for the
    // first write.
    if (connected_ && wsi_) lws_callback_on_writable(wsi_);
}

void NativeWebSocketTransport::Poll(std::vector<TransportEvent>& out) {
    if (!context_) return;
    lws_service(context_, -1);
    // Runs before the hand-over below, so the same Poll delivers the timeout's event.
    if (!connected_ && !ended_ && std::chrono::steady_clock::now() - connectStarted_ > kConnectTimeout) Ended(0);
    for (auto& event : events_) out.push_back(std::move(event));
    events_.clear();
    // Destroying the context waits until here, outside any lws callback and after the events are
    // handed over.
    if (ended_) Release();
}

void NativeWebSocketTransport::Disconnect() {
    if (context_ && connected_ && !ended_ && wsi_) {
        // What is queued goes first, then the close; for a short while at most.
        closing_ = true;
        // Needed even with an empty queue, because Writable is what starts the close.
        lws_callback_on_writable(wsi_);
        const auto deadline = std::chrono::steady_clock::now() + kGoodbyeWait;
        while (!ended_ && std::chrono::steady_clock::now() < deadline) {
            lws_service(context_, -1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ended_ = true;
    Release();
}

void NativeWebSocketTransport::Release() {
    if (!context_) return;
    lws_context* context = context_;
    // Cleared before the destroy call, which can still run callbacks; Callback sees null and
    // ignores them. It also makes a second Release, such as the destructor's, do nothing.
    context_ = nullptr;
    wsi_ = nullptr;
    lws_context_destroy(context);
}

void NativeWebSocketTransport::Ended(uint32_t reason) {
    // The first cause wins, so a timeout followed by a close reports one Disconnected event.
    if (ended_) return;
    ended_ = true;
    connected_ = false;
    events_.push_back({TransportEvent::Kind::Disconnected, {}, reason});
}

int NativeWebSocketTransport::Writable(lws* wsi) {
    // At most 16 messages go out per callback: 40 queued ones leave as 16, 16 and 8 if the pipe
    // never chokes. The first needs no choke check, as the callback itself says there is room.
    for (int i = 0; i < 16 && head_ < out_.size(); ++i) {
        if (i > 0 && lws_send_pipe_choked(wsi)) break;
        Outgoing& o = out_[head_++];
        const std::size_t size = o.bytes.size() - LWS_PRE;
        if (lws_write(wsi, o.bytes.data() + LWS_PRE, size, LWS_WRITE_BINARY) < static_cast<int>(size)) return -1;
    }
    if (head_ < out_.size()) {
        // A writeable request is good for one callback, so the rest of the queue needs a new one.
        lws_callback_on_writable(wsi);
        return 0;
    }
    out_.clear();
    head_ = 0;
    if (!closing_) return 0;
    // Reached only with the queue empty; returning -1 makes lws close with this status.
    lws_close_reason(wsi, LWS_CLOSE_STATUS_NORMAL, nullptr, 0);
    return -1;
}

int NativeWebSocketTransport::Callback(lws* wsi, lws_callback_reasons reason, void* in, std::size_t len) {
    if (!context_) return 0;  // being destroyed: nothing more is reported
    switch (reason) {
        case LWS_CALLBACK_CLIENT_ESTABLISHED: {
            // Rider streams are small and frequent: no waiting for the last one's acknowledgement.
            const int on = 1;
            setsockopt(lws_get_socket_fd(wsi), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            connected_ = true;
            events_.push_back({TransportEvent::Kind::Connected, {}, 0});
            if (head_ < out_.size()) lws_callback_on_writable(wsi);
            return 0;
        }
        case LWS_CALLBACK_CLIENT_RECEIVE: {
            // Checked before appending, so in_ never grows past the limit; -1 closes the
            // connection.
            if (!lws_frame_is_binary(wsi) || in_.size() + len > kMaxIncomingBytes) return -1;
            const auto* bytes = static_cast<const uint8_t*>(in);
            in_.insert(in_.end(), bytes, bytes + len);
            // Both tests are needed: a final frame may itself come in pieces. 10000 bytes arriving
            // as 4096, 4096 and 1808 leave 5904, 1808 and then 0, and only the last makes an
            // event.
            if (lws_is_final_fragment(wsi) && lws_remaining_packet_payload(wsi) == 0) {
                if (!in_.empty()) events_.push_back({TransportEvent::Kind::Received, std::move(in_), 0});
                in_.clear();
            }
            return 0;
        }
        case LWS_CALLBACK_CLIENT_WRITEABLE: return Writable(wsi);
        case LWS_CALLBACK_WS_PEER_INITIATED_CLOSE:
            if (len >= 2) {
                const auto* p = static_cast<const uint8_t*>(in);
                // The close code is two bytes, high byte first: 0x0F, 0xA3 is 4003, so cause 3. It
                // is kept until the closed callback reports it; codes outside the range leave the
                // cause at 0.
                const int code = (p[0] << 8) | p[1];
                if (code >= kCauseCloseBase && code < kCauseCloseBase + 1000) closeCause_ = uint32_t(code - kCauseCloseBase);
            }
            return 0;
        case LWS_CALLBACK_CLIENT_CONNECTION_ERROR:
            // The error text may be absent, or come with length 0, in which case it is read up to
            // its terminator.
            Log::Info("room service: WebSocket to " + hostHeader_ + " failed" +
                      (in ? ": " + std::string(static_cast<const char*>(in), len ? len : std::strlen(static_cast<const char*>(in))) : ""));
            Ended(0);
            return 0;
        case LWS_CALLBACK_CLIENT_CLOSED: Ended(closeCause_); return 0;
        default: return 0;
    }
}

}  // namespace

std::unique_ptr<ByteTransport> MakeWebSocketTransport(const ServerAddress& server) {
    return std::make_unique<NativeWebSocketTransport>(server);
}

}  // namespace rl
#endif
