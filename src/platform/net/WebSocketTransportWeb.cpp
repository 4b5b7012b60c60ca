// The browser's WebSocket, through Emscripten's binding. Its callbacks come from the page's
// event loop between frames; they only queue events, which Poll hands over.
#include "platform/net/WebSocketTransport.h"

#include <emscripten/websocket.h>

#include <utility>

#include "platform/core/Log.h"

namespace rl {
namespace {

// Close codes from 4000 up are the application's own: the server's cause rides in them.
constexpr unsigned short kFirstCauseCode = 4000;

class WebSocketTransport final : public ByteTransport {
public:
    explicit WebSocketTransport(ServerAddress server) : server_(std::move(server)) {}
    ~WebSocketTransport() override { Drop(); }

    bool Connect() override {
        if (socket_ > 0 || !emscripten_websocket_is_supported()) return false;
        const bool literalV6 = server_.host.find(':') != std::string::npos;
        // A plain host:port means a WebSocket here too: a page has nothing else.
        const char* scheme = server_.scheme == ServerScheme::Wss ? "wss://" : "ws://";
        const std::string url = scheme + (literalV6 ? "[" + server_.host + "]" : server_.host) + ":" +
                                std::to_string(server_.port) + "/";
        EmscriptenWebSocketCreateAttributes attributes;
        emscripten_websocket_init_create_attributes(&attributes);
        attributes.url = url.c_str();
        attributes.protocols = nullptr;
        attributes.createOnMainThread = EM_TRUE;
        const EMSCRIPTEN_WEBSOCKET_T socket = emscripten_websocket_new(&attributes);
        if (socket <= 0) {
            Log::Error("room service: cannot open a WebSocket to " + url);
            return false;
        }
        socket_ = socket;
        emscripten_websocket_set_onopen_callback(socket_, this, OnOpen);
        emscripten_websocket_set_onmessage_callback(socket_, this, OnMessage);
        emscripten_websocket_set_onclose_callback(socket_, this, OnClose);
        return true;
    }

    void Send(std::span<const uint8_t> bytes, Delivery) override {
        if (socket_ <= 0 || closed_) return;
        if (!open_) {
            waiting_.emplace_back(bytes.begin(), bytes.end());  // sent once the handshake is over
            return;
        }
        // The binding takes a non-const pointer but only reads it.
        emscripten_websocket_send_binary(socket_, const_cast<uint8_t*>(bytes.data()), uint32_t(bytes.size()));
    }

    void Poll(std::vector<TransportEvent>& out) override {
        for (TransportEvent& e : events_) out.push_back(std::move(e));
        events_.clear();
    }

    void Flush() override {}  // the browser sends at once

    void Disconnect() override {
        if (socket_ > 0 && !closed_) emscripten_websocket_close(socket_, 1000, "");
        Drop();
    }

private:
    void Drop() {
        if (socket_ > 0) emscripten_websocket_delete(socket_);  // no callback after this
        socket_ = 0;
        closed_ = true;
        waiting_.clear();
        events_.clear();
    }

    static EM_BOOL OnOpen(int, const EmscriptenWebSocketOpenEvent*, void* self) {
        auto* t = static_cast<WebSocketTransport*>(self);
        t->open_ = true;
        t->events_.push_back({TransportEvent::Kind::Connected, {}, 0});
        for (std::vector<uint8_t>& bytes : t->waiting_)
            emscripten_websocket_send_binary(t->socket_, bytes.data(), uint32_t(bytes.size()));
        t->waiting_.clear();
        return EM_TRUE;
    }

    static EM_BOOL OnMessage(int, const EmscriptenWebSocketMessageEvent* e, void* self) {
        auto* t = static_cast<WebSocketTransport*>(self);
        if (e->isText || t->closed_) return EM_TRUE;  // the protocol is binary; text is not ours
        t->events_.push_back({TransportEvent::Kind::Received, std::vector<uint8_t>(e->data, e->data + e->numBytes), 0});
        return EM_TRUE;
    }

    static EM_BOOL OnClose(int, const EmscriptenWebSocketCloseEvent* e, void* self) {
        auto* t = static_cast<WebSocketTransport*>(self);
        if (t->closed_) return EM_TRUE;
        t->closed_ = true;
        const uint32_t cause = e->code >= kFirstCauseCode && e->code < 5000 ? uint32_t(e->code - kFirstCauseCode) : 0;
        t->events_.push_back({TransportEvent::Kind::Disconnected, {}, cause});
        return EM_TRUE;
    }

    ServerAddress server_;
    EMSCRIPTEN_WEBSOCKET_T socket_ = 0;
    bool open_ = false;
    bool closed_ = false;
    std::vector<std::vector<uint8_t>> waiting_;
    std::vector<TransportEvent> events_;
};

}  // namespace

std::unique_ptr<ByteTransport> MakeWebSocketTransport(const ServerAddress& server) {
    return std::make_unique<WebSocketTransport>(server);
}

}  // namespace rl
