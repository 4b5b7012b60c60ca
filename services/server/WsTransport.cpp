/*
 * Runs WebSocket connections inside the server's own loop: it accepts the sockets, hands them to
 * libwebsockets and tells the library which ones its epoll set reports ready. Each service() pass
 * accepts, reads, checks for silent peers, reports overflowed connections and then writes. Input
 * comes back through callback() to received() and on to the core; output is only queued by send()
 * and disconnect(), and leaves through flush() and writable(). The two directions meet in
 * sessions_, keyed by connection id. A session being closed is marked not open but stays there
 * until libwebsockets reports the connection closed.
 */
#include "server/WsTransport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <libwebsockets.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>

#include "protocol/Codec.h"
#include "protocol/Limits.h"
#include "server/ServerCore.h"

namespace rl::server {
namespace {

constexpr const char* kVhostName = "revline";
// Close codes 4000-4999 are the application's: ours carry the cause, as ENet's disconnect data.
constexpr int kCauseCloseBase = 4000;
// Accepts taken per service call, so a storm of connects cannot keep the loop from ticking.
constexpr int kAcceptsPerService = 256;
// Messages written per connection per service call while the socket takes them.
constexpr int kWritesPerTurn = 16;
// libwebsockets' timers (pings, handshake and close timeouts) and its own poll run this often;
// everything else is serviced socket by socket as epoll reports it.
constexpr double kFullServiceSeconds = 0.05;

double Seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// libwebsockets calls a plain function, so the object is found through the context's user pointer,
// which Listen() sets.
int Thunk(lws* wsi, lws_callback_reasons reason, void* user, void* in, std::size_t len) {
    lws_context* context = lws_get_context(wsi);
    auto* self = context ? static_cast<WsTransport*>(lws_context_user(context)) : nullptr;
    return self ? self->callback(wsi, static_cast<int>(reason), user, in, len) : 0;
}

// libwebsockets keeps a receive buffer of this size for every connection: small, as an idle
// connection should cost little; a larger message arrives in pieces and is put together here.
constexpr std::size_t kReceiveChunkBytes = 512;

// sizeof(ConnId) makes libwebsockets keep a zeroed slot for each connection and pass it as user.
// established() writes the id there; ids are never 0, so 0 means the handshake was not completed.
const lws_protocols kProtocols[] = {
    {"revline", Thunk, sizeof(ConnId), kReceiveChunkBytes, 0, nullptr, 0},
    {nullptr, nullptr, 0, 0, 0, nullptr, 0},
};

// No keepalive of libwebsockets' own: sweep() does it.
const lws_retry_bo_t kNoKeepalive = {nullptr, 0, 0, 0, 0, 0};
// In a session's queue: a ping rather than a message.
constexpr std::uint64_t kPingKey = ~std::uint64_t{0};

bool Loopback(const std::string& host) {
    return host == "::1" || host == "localhost" || host.rfind("127.", 0) == 0;
}

// Takes numeric addresses only, so no name lookup can block the start. On failure it returns -1
// with error set and leaves no descriptor open.
int ListenOn(const std::string& host, std::uint16_t port, std::uint16_t& bound, std::string& error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICHOST | AI_PASSIVE;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found) {
        error = "not a host address: " + host;
        return -1;
    }
    int fd = socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int on = 1;
    // Lets a restarted server bind while connections of the last run still linger in TIME_WAIT.
    if (fd >= 0) setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (fd < 0 || bind(fd, found->ai_addr, found->ai_addrlen) != 0 || listen(fd, 1024) != 0) {
        error = "cannot listen for WebSocket on " + host + ":" + std::to_string(port) + " (in use?)";
        if (fd >= 0) close(fd);
        freeaddrinfo(found);
        return -1;
    }
    freeaddrinfo(found);
    sockaddr_storage at{};
    socklen_t size = sizeof at;
    // The port is read back from the socket because a request for port 0 lets the kernel choose
    // one.
    getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size);
    bound = ntohs(at.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&at)->sin6_port
                                           : reinterpret_cast<sockaddr_in*>(&at)->sin_port);
    return fd;
}

// The text has no port, so all connections from one host share one count of half-open handshakes.
std::string AddressOf(const sockaddr_storage& from) {
    char text[INET6_ADDRSTRLEN] = "?";
    const void* at = from.ss_family == AF_INET6
                         ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(&from)->sin6_addr)
                         : static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(&from)->sin_addr);
    inet_ntop(from.ss_family, at, text, sizeof text);
    return text;
}

// A stream's identity within one connection's queue: its kind, sender and object.
std::uint64_t StreamKey(std::span<const std::uint8_t> bytes) {
    // Too short to hold a kind byte and two 32-bit numbers: key 0 means the message belongs to no
    // stream and is never replaced in the queue.
    if (bytes.size() < 9) return 0;
    std::uint32_t sender = 0, view = 0;
    std::memcpy(&sender, bytes.data() + 1, 4);
    std::memcpy(&view, bytes.data() + 5, 4);
    // The kind takes the top byte, the low 24 bits of the sender come next and the view fills the
    // lower half: kind 2, sender 5, view 7 gives 0x0200000500000007.
    return (std::uint64_t(bytes[0]) << 56) | (std::uint64_t(sender & 0xFFFFFF) << 32) | view;
}

// A WebSocket message does not say which channel it was sent on, so the channel is worked out from
// its first byte.
proto::Channel ChannelOfKind(std::uint8_t kind) {
    const auto k = static_cast<proto::Kind>(kind);
    return k == proto::Kind::StreamState || k == proto::Kind::SyncTransform ? proto::Channel::Sequenced
                                                                             : proto::Channel::Reliable;
}

}  // namespace

// Every failure after the object is made can simply return nullptr: the destructor releases
// whatever had been opened by then.
std::unique_ptr<WsTransport> WsTransport::Listen(const WsListenOptions& options, std::string& error) {
    if (options.certFile.empty() != options.keyFile.empty()) {
        error = "--ws-cert and --ws-key go together";
        return nullptr;
    }
    std::unique_ptr<WsTransport> self(new WsTransport());
    self->listenFd_ = ListenOn(options.host, options.port, self->port_, error);
    if (self->listenFd_ < 0) return nullptr;
    self->epoll_ = epoll_create1(EPOLL_CLOEXEC);
    if (self->epoll_ < 0) {
        error = "no epoll for the WebSocket listener";
        return nullptr;
    }
    self->watch(self->listenFd_, false);
    self->secure_ = !options.certFile.empty();
    self->origins_ = options.origins;
    self->anyOrigin_ = (options.origins.empty() && Loopback(options.host)) ||
                       std::find(options.origins.begin(), options.origins.end(), "*") != options.origins.end();

    lws_set_log_level(LLL_ERR, nullptr);
    lws_context_creation_info info{};
    info.port = CONTEXT_PORT_NO_LISTEN_SERVER;  // we accept; lws speaks HTTP and WebSocket on what we hand it
    info.protocols = kProtocols;
    info.vhost_name = kVhostName;
    info.user = self.get();
    info.timeout_secs = kHandshakeSeconds;
    info.timeout_secs_ah_idle = kHandshakeSeconds;
    info.max_http_header_data = 4096;  // a larger request header is refused
    info.max_http_header_pool = 64;
    info.retry_and_idle_policy = &kNoKeepalive;
    if (self->secure_) {
        info.options |= LWS_SERVER_OPTION_DO_SSL_GLOBAL_INIT;
        info.ssl_cert_filepath = options.certFile.c_str();
        info.ssl_private_key_filepath = options.keyFile.c_str();
    }
    self->context_ = lws_create_context(&info);
    self->vhost_ = self->context_ ? lws_get_vhost_by_name(self->context_, kVhostName) : nullptr;
    if (!self->vhost_) {
        error = self->secure_ ? "WebSocket would not start (are --ws-cert and --ws-key a readable PEM pair?)"
                              : "WebSocket would not start";
        return nullptr;
    }
    return self;
}

WsTransport::~WsTransport() {
    // Destroying the context closes the remaining connections and so calls back into this object:
    // without a core those calls report nothing. epoll_ must still be open then, as the callbacks
    // take sockets out of it.
    core_ = nullptr;
    if (context_) lws_context_destroy(context_);
    if (listenFd_ >= 0) close(listenFd_);
    if (epoll_ >= 0) close(epoll_);
}

// An epoll descriptor can itself be polled and reads as ready when a watched socket is, so the
// outer loop needs this one entry however many players there are.
void WsTransport::addPollFds(std::vector<pollfd>& fds) const { fds.push_back(pollfd{epoll_, POLLIN, 0}); }

void WsTransport::watch(int fd, bool out) {
    epoll_event e{};
    e.events = EPOLLIN | (out ? EPOLLOUT : 0u);
    e.data.fd = fd;
    // A socket already in the set is changed; for a new one that fails and it is added instead.
    if (epoll_ctl(epoll_, EPOLL_CTL_MOD, fd, &e) != 0) epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &e);
}

// May close the connection and erase its session before it returns, so callers must look the
// session up again afterwards.
void WsTransport::serviceFd(int fd, short events) {
    lws_pollfd p{};
    p.fd = fd;
    p.events = static_cast<short>(POLLIN | (events & POLLOUT));
    p.revents = events;
    lws_service_fd(context_, &p);
}

void WsTransport::service(ServerCore& core) {
    core_ = &core;
    // One clock reading serves the whole pass; the callbacks below stamp lastHeard with it.
    now_ = Seconds();
    for (int i = 0; i < kAcceptsPerService; ++i) {
        sockaddr_storage from{};
        socklen_t size = sizeof from;
        const int fd = accept4(listenFd_, reinterpret_cast<sockaddr*>(&from), &size, SOCK_NONBLOCK | SOCK_CLOEXEC);
        // Usually just an empty backlog. Connections left over by the limit stay in it and keep
        // the listener readable for the next pass.
        if (fd < 0) break;
        const std::string address = AddressOf(from);
        // This creates a zero count for a new address. The two ways out below erase it again if it
        // is still zero, so refused addresses do not pile up in the map.
        std::size_t& fromThere = halfOpenFrom_[address];
        // Half-open handshakes are bounded: past the bound a new one is hung up at once.
        if (halfOpen_.size() >= kMaxHalfOpen || fromThere >= kMaxHalfOpenPerAddress) {
            if (fromThere == 0) halfOpenFrom_.erase(address);
            close(fd);
            continue;
        }
        // Small messages leave at once: Nagle's wait for an acknowledgement would hold a stream
        // behind the last one for up to the peer's delayed-ack time.
        const int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        lws* wsi = lws_adopt_socket_vhost(vhost_, fd);
        if (!wsi) {  // lws closed it
            if (fromThere == 0) halfOpenFrom_.erase(address);
            continue;
        }
        fds_[wsi] = fd;
        halfOpen_[wsi] = address;
        ++fromThere;
        watch(fd, false);
    }
    epoll_event events[512];
    for (int round = 0; round < 8; ++round) {
        const int n = epoll_wait(epoll_, events, 512, 0);
        for (int i = 0; i < n; ++i) {
            if (events[i].data.fd == listenFd_) continue;  // accepted above, or at the next service
            const std::uint32_t e = events[i].events;
            const short revents = static_cast<short>(((e & EPOLLIN) ? POLLIN : 0) | ((e & EPOLLOUT) ? POLLOUT : 0) |
                                                     ((e & EPOLLHUP) ? POLLHUP : 0) | ((e & EPOLLERR) ? POLLERR : 0));
            serviceFd(events[i].data.fd, revents);
        }
        // A short batch means nothing more was ready. A full one is followed by another, up to 8
        // times 512 events, so that busy sockets cannot hold the loop.
        if (n < 512) break;
    }
    // Its timers, and input it holds back from an earlier read, need lws' own service now and then.
    if (now_ - lastFullService_ > kFullServiceSeconds || lws_service_adjust_timeout(context_, 1, 0) == 0) {
        lastFullService_ = now_;
        // A negative timeout asks libwebsockets not to wait, as this runs on the server's own
        // loop.
        lws_service(context_, -1);
    }
    if (now_ - lastSweep_ > 0.5) {
        lastSweep_ = now_;
        sweep();
    }
    for (ConnId id : overflowed_) core.onDisconnect(id);
    overflowed_.clear();
    // Comes last, so that what the core queued in answer to this pass's messages and disconnects
    // leaves in the same pass.
    flush();
}

void WsTransport::sweep() {
    std::vector<ConnId> gone;
    for (auto& [id, s] : sessions_) {
        // Already closing: closeWith() gave it a timeout of its own.
        if (!s.open) continue;
        const double silent = now_ - s.lastHeard;
        if (silent > kHangupSeconds) {
            // Only noted here, so that the core is not called while sessions_ is being walked.
            gone.push_back(id);
        } else if (silent > kPingSeconds && !s.pinged) {
            // One ping per silent spell: any message or pong clears the flag again.
            s.pinged = true;
            // With a payload: libwebsockets does not report an empty pong.
            Outgoing ping;
            // lws_write() puts the frame header in the LWS_PRE bytes before the payload, so every
            // outgoing buffer begins with that much room.
            ping.bytes.resize(LWS_PRE);
            ping.bytes.insert(ping.bytes.end(), {'r', 'l'});
            ping.streamKey = kPingKey;
            s.out.push_back(std::move(ping));
            wantWrite(id, s);
        }
    }
    for (ConnId id : gone) {
        Session& s = sessions_[id];
        closeWith(id, s, LWS_CLOSE_STATUS_GOINGAWAY, "timed out");
        if (core_) core_->onDisconnect(id);
    }
}

void WsTransport::wantWrite(ConnId id, Session& s) {
    // Needed even when the session is already listed: libwebsockets gives a writeable callback
    // only to a connection that asked for one. A session whose socket epoll watches for output is
    // not listed, as epoll will bring it round.
    lws_callback_on_writable(s.wsi);
    if (s.toWrite || s.watchingOut) return;
    s.toWrite = true;
    writes_.push_back(id);
}

void WsTransport::flush() {
    std::vector<ConnId> due;
    // Swapped out because servicing a socket may ask for more writes; those go on the fresh list
    // for the next pass.
    due.swap(writes_);
    for (ConnId id : due) {
        auto it = sessions_.find(id);
        if (it == sessions_.end()) continue;
        it->second.toWrite = false;
        // Claims the socket is writable without asking epoll, which spares two epoll changes for
        // each message in the usual case that it is. If it was not, the check below finds data
        // left over.
        serviceFd(it->second.fd, POLLOUT);
        // It may have closed meanwhile; a socket that took less than all waits for epoll.
        it = sessions_.find(id);
        if (it == sessions_.end()) continue;
        Session& s = it->second;
        if ((s.head < s.out.size() || lws_partial_buffered(s.wsi)) && !s.watchingOut) {
            s.watchingOut = true;
            watchingOut_.push_back(id);
            watch(s.fd, true);
        }
    }
    // Sockets that took everything again stop reporting that they could take more.
    std::erase_if(watchingOut_, [this](ConnId id) {
        auto it = sessions_.find(id);
        if (it == sessions_.end()) return true;
        Session& s = it->second;
        // Output may be left in our queue or inside libwebsockets, which keeps the rest of a write
        // the socket took only in part. Once both are empty the watch must end, or epoll would
        // report the idle socket as writable on every pass.
        if (s.head < s.out.size() || !s.open || lws_partial_buffered(s.wsi)) return false;
        s.watchingOut = false;
        watch(s.fd, false);
        return true;
    });
}

// Every libwebsockets event arrives here, and a nonzero result makes the library drop the
// connection. The slot may be null or still 0 in events from before the handshake was done, hence
// the checks.
int WsTransport::callback(lws* wsi, int reason, void* user, void* in, std::size_t len) {
    auto* slot = static_cast<ConnId*>(user);
    switch (reason) {
        case LWS_CALLBACK_FILTER_PROTOCOL_CONNECTION: return originAllowed(wsi) ? 0 : -1;
        case LWS_CALLBACK_ESTABLISHED: established(wsi, slot); return 0;
        case LWS_CALLBACK_RECEIVE: {
            auto it = slot ? sessions_.find(*slot) : sessions_.end();
            // Input that still arrives after closeWith() is discarded.
            if (it == sessions_.end() || !it->second.open) return 0;
            // Each piece of a message counts as a sign of life, so a long upload is not taken for
            // silence.
            it->second.lastHeard = now_;
            it->second.pinged = false;
            received(*slot, it->second, wsi, in, len);
            return 0;
        }
        case LWS_CALLBACK_RECEIVE_PONG:
            if (auto it = slot ? sessions_.find(*slot) : sessions_.end(); it != sessions_.end()) {
                it->second.lastHeard = now_;
                it->second.pinged = false;
            }
            return 0;
        case LWS_CALLBACK_SERVER_WRITEABLE: {
            auto it = slot ? sessions_.find(*slot) : sessions_.end();
            return it == sessions_.end() ? 0 : writable(it->second, wsi);
        }
        case LWS_CALLBACK_CLOSED:
            if (slot && *slot) closed(*slot);
            return 0;
        case LWS_CALLBACK_WSI_DESTROY:
            if (auto fd = fds_.find(wsi); fd != fds_.end()) {
                epoll_ctl(epoll_, EPOLL_CTL_DEL, fd->second, nullptr);
                fds_.erase(fd);
            }
            // This event comes for failed handshakes too, which never reach established(), so
            // their half-open entry is released here.
            handshakeOver(wsi);
            return 0;
        default: return 0;
    }
}

bool WsTransport::originAllowed(lws* wsi) const {
    const int size = lws_hdr_total_length(wsi, WSI_TOKEN_ORIGIN);
    if (size <= 0 || anyOrigin_) return true;  // no Origin: not a page in a browser
    // One byte more than the header, for the terminating null that lws_hdr_copy() writes; it is
    // cut off again so that the comparison with the list is exact.
    std::string origin(static_cast<std::size_t>(size) + 1, '\0');
    lws_hdr_copy(wsi, origin.data(), size + 1, WSI_TOKEN_ORIGIN);
    origin.resize(static_cast<std::size_t>(size));
    return std::find(origins_.begin(), origins_.end(), origin) != origins_.end();
}

void WsTransport::handshakeOver(lws* wsi) {
    auto it = halfOpen_.find(wsi);
    // The normal case for a connection that was established: its entry went then, and this second
    // call at its end must not count down again.
    if (it == halfOpen_.end()) return;
    auto from = halfOpenFrom_.find(it->second);
    if (from != halfOpenFrom_.end() && --from->second == 0) halfOpenFrom_.erase(from);
    halfOpen_.erase(it);
}

void WsTransport::established(lws* wsi, ConnId* slot) {
    handshakeOver(wsi);
    // The counter goes back to 1 before it can reach the transport bit, so the low part of an id
    // neither touches that bit nor becomes 0.
    const ConnId id = kConnBit | nextId_++;
    if (nextId_ >= kConnBit) nextId_ = 1;
    *slot = id;
    Session& s = sessions_[id];
    s.wsi = wsi;
    s.lastHeard = now_;
    auto fd = fds_.find(wsi);
    s.fd = fd == fds_.end() ? -1 : fd->second;
    char ip[64] = "?";
    lws_get_peer_simple(wsi, ip, sizeof ip);
    // Called once the session is complete, because the core may send to the new id from inside
    // this call.
    if (core_) core_->onConnect(id, ip);
}

void WsTransport::received(ConnId id, Session& s, lws* wsi, const void* in, std::size_t len) {
    if (!lws_frame_is_binary(wsi)) {
        // closeWith() does not tell the core, so it is told here; closed() later sees a session no
        // longer open and stays silent.
        closeWith(id, s, LWS_CLOSE_STATUS_UNACCEPTABLE_OPCODE, "binary messages only");
        if (core_) core_->onDisconnect(id);
        return;
    }
    // Checked before the piece is stored, so the buffer never outgrows the limit. A message of
    // exactly the limit passes.
    if (s.in.size() + len > proto::kMaxMessageBytes) {
        closeWith(id, s, LWS_CLOSE_STATUS_MESSAGE_TOO_LARGE, "message too large");
        if (core_) core_->onDisconnect(id);
        return;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(in);
    // A piece ends the message only if it is in the last fragment and nothing of that frame is
    // still to come: 1200 bytes arriving as 512, 512 and 176 are complete at the third.
    const bool whole = lws_is_final_fragment(wsi) && lws_remaining_packet_payload(wsi) == 0;
    // A message that came in one piece goes to the core straight from libwebsockets' buffer,
    // without a copy. Empty messages are dropped.
    if (whole && s.in.empty()) {
        if (len > 0 && core_) core_->onReceive(id, ChannelOfKind(bytes[0]), {bytes, len});
        return;
    }
    s.in.insert(s.in.end(), bytes, bytes + len);
    if (!whole) return;
    std::vector<std::uint8_t> message;
    // Moved out before the core sees it: handling the message may disconnect this very connection,
    // and closeWith() clears s.in.
    message.swap(s.in);
    if (!message.empty() && core_) core_->onReceive(id, ChannelOfKind(message[0]), message);
}

int WsTransport::writable(Session& s, lws* wsi) {
    for (int i = 0; i < kWritesPerTurn && s.head < s.out.size(); ++i) {
        // After a partly taken write, libwebsockets must flush its own remainder before it is
        // given another message.
        if (i > 0 && lws_partial_buffered(wsi)) break;
        Outgoing& o = s.out[s.head++];
        const std::size_t size = o.bytes.size() - LWS_PRE;
        s.queued -= size;
        const auto kind = o.streamKey == kPingKey ? LWS_WRITE_PING : LWS_WRITE_BINARY;
        if (lws_write(wsi, o.bytes.data() + LWS_PRE, size, kind) < static_cast<int>(size)) return -1;
        // Frees the memory now; the sent entry itself stays before head until the queue runs
        // empty.
        std::vector<std::uint8_t>().swap(o.bytes);
    }
    if (s.head < s.out.size()) {
        // The turn ended with messages left: of 20 queued, at most 16 go now and the rest need
        // another callback.
        lws_callback_on_writable(wsi);
        return 0;
    }
    s.out.clear();
    s.head = 0;
    if (s.out.capacity() > 64) s.out.shrink_to_fit();
    // The queue is empty, so a session marked for closing can end now: its close code follows
    // everything queued before it, and -1 makes libwebsockets close.
    if (s.open) return 0;
    lws_close_reason(wsi, static_cast<lws_close_status>(s.closeCode),
                     reinterpret_cast<unsigned char*>(s.closeReason.data()), s.closeReason.size());
    return -1;
}

// Starts a close without waiting for it. From here on send(), disconnect() and incoming data
// ignore the session, while its queue is still written out.
void WsTransport::closeWith(ConnId id, Session& s, int code, std::string reason) {
    s.open = false;
    s.closeCode = code;
    s.closeReason = std::move(reason);
    s.in.clear();
    lws_set_timeout(s.wsi, PENDING_TIMEOUT_USER_REASON_BASE, 2);  // a peer that reads nothing is cut
    wantWrite(id, s);
}

void WsTransport::closed(ConnId id) {
    auto it = sessions_.find(id);
    if (it == sessions_.end()) return;
    // The core is told only when the connection ended from outside. In the other cases it asked
    // for the close itself or hears of it from the code that began it.
    const bool tell = it->second.open && !it->second.overflowed;
    // Erased before the core is told, so anything it sends to this id in answer finds no session.
    sessions_.erase(it);
    if (tell && core_) core_->onDisconnect(id);
}

void WsTransport::enqueue(Session& s, std::span<const std::uint8_t> bytes, std::uint64_t streamKey) {
    // The newer state takes over the older one's place in the queue, so a stream updated often
    // does not fall behind. The search starts at head, as entries before it are already sent. If
    // the new state is shorter the difference wraps, yet the sum is right: 100 queued with 40
    // bytes replaced by 30 gives 90.
    if (streamKey)
        for (std::size_t i = s.head; i < s.out.size(); ++i)
            if (s.out[i].streamKey == streamKey) {
                // The unsent older state of this object is worth nothing now.
                s.queued += bytes.size() - (s.out[i].bytes.size() - LWS_PRE);
                s.out[i].bytes.resize(LWS_PRE + bytes.size());
                std::memcpy(s.out[i].bytes.data() + LWS_PRE, bytes.data(), bytes.size());
                return;
            }
    Outgoing o;
    o.bytes.resize(LWS_PRE + bytes.size());
    std::memcpy(o.bytes.data() + LWS_PRE, bytes.data(), bytes.size());
    o.streamKey = streamKey;
    s.queued += bytes.size();
    s.out.push_back(std::move(o));
}

void WsTransport::send(ConnId conn, proto::Channel channel, std::span<const std::uint8_t> bytes) {
    auto it = sessions_.find(conn);
    if (it == sessions_.end() || !it->second.open || bytes.empty()) return;
    Session& s = it->second;
    // Only sequenced messages get a key; a reliable one must arrive even if a newer one follows.
    enqueue(s, bytes, channel == proto::Channel::Sequenced ? StreamKey(bytes) : 0);
    if (s.queued > kOutputCapBytes) {
        // A reader this slow would hold unbounded memory: it goes, and the core hears at the next service.
        s.out.clear();
        s.head = 0;
        s.queued = 0;
        s.overflowed = true;
        closeWith(conn, s, LWS_CLOSE_STATUS_POLICY_VIOLATION, "too slow");
        overflowed_.push_back(conn);
        return;
    }
    wantWrite(conn, s);
}

// The cause travels in the close code: cause 3 closes with 4003. The core is not called back, as
// it is the one asking.
void WsTransport::disconnect(ConnId conn, proto::Cause cause) {
    auto it = sessions_.find(conn);
    if (it == sessions_.end() || !it->second.open) return;
    // What is queued (the Goodbye) goes out first.
    closeWith(conn, it->second, kCauseCloseBase + static_cast<int>(cause), std::string(proto::CauseName(cause)));
}

std::size_t WsTransport::room(ConnId conn) const {
    auto it = sessions_.find(conn);
    if (it == sessions_.end()) return std::numeric_limits<std::size_t>::max();  // gone: sends go nowhere
    // The comparison comes first because the subtraction is unsigned: a queue beyond the limit
    // would otherwise give a huge room instead of 0.
    return it->second.queued >= kPeerQueueBytes ? 0 : kPeerQueueBytes - it->second.queued;
}

}  // namespace rl::server
