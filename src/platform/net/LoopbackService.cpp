/*
 * Joins in-process clients to a server core through two queues. What a client end sends goes into
 * the service's shared pending queue; Pump hands that to the core in order, and the core's answers
 * come back through Transport into the inbox of the client with that connection id, where Poll
 * collects them. Polling one client therefore moves the waiting messages of all of them. The
 * core's clock stands still unless Advance is called.
 */
#include "platform/net/LoopbackService.h"

#include "platform/core/Resources.h"
#include "platform/net/ProtocolChatLink.h"
#include "platform/net/ProtocolRoomLink.h"

namespace rl {

// The core's side: what it sends lands in the client's queue.
class LoopbackService::Transport final : public server::Transport {
public:
    explicit Transport(LoopbackService& service) : service_(service) {}
    void send(server::ConnId conn, proto::Channel, std::span<const std::uint8_t> bytes) override;
    void disconnect(server::ConnId conn, proto::Cause cause) override;

private:
    LoopbackService& service_;
};

// The client's side: a ByteTransport whose other end is the core.
class LoopbackService::ClientEnd final : public ByteTransport {
public:
    ClientEnd(LoopbackService& service, server::ConnId id, std::string address)
        : service_(&service), id_(id), address_(std::move(address)) {}
    // The goodbye is queued before the entry goes, so the core still hears of the leave at the
    // next Pump, while anything it sends to this id until then finds no client. The map holds
    // plain pointers, so the entry must not outlive this object.
    ~ClientEnd() override {
        Disconnect();
        if (service_) service_->clients_.erase(id_);
    }

    bool Connect() override {
        // An end connects once: after Closed it never returns to Idle, and a new connection needs
        // a new end with its own id.
        if (!service_ || state_ != State::Idle) return false;
        state_ = State::Connecting;
        service_->clients_[id_] = this;
        service_->pending_.push_back({id_, proto::Channel::Reliable, {}, Pending::Kind::Connect, address_});
        return true;
    }
    void Send(std::span<const uint8_t> bytes, Delivery delivery) override {
        // Bytes sent before the connection opens are dropped, not queued; opening happens in Pump,
        // so a client has to poll after Connect first.
        if (!service_ || state_ != State::Open) return;
        service_->pending_.push_back({id_,
                                      delivery == Delivery::Reliable ? proto::Channel::Reliable : proto::Channel::Sequenced,
                                      std::vector<uint8_t>(bytes.begin(), bytes.end()), Pending::Kind::Message, {}});
    }
    void Poll(std::vector<TransportEvent>& out) override {
        // Pumping first puts the core's immediate answers into the inbox in time for this same
        // poll.
        if (service_) service_->Pump();
        for (TransportEvent& e : inbox_) out.push_back(std::move(e));
        inbox_.clear();
    }
    void Flush() override {}
    void Disconnect() override {
        if (service_ && (state_ == State::Open || state_ == State::Connecting))
            service_->pending_.push_back({id_, proto::Channel::Reliable, {}, Pending::Kind::Disconnect, {}});
        // A close asked for by the client gives it no Disconnected event, and events not yet
        // polled are discarded.
        state_ = State::Closed;
        inbox_.clear();
    }

    // From the service.
    void Opened() {
        if (state_ != State::Connecting) return;
        state_ = State::Open;
        inbox_.push_back({TransportEvent::Kind::Connected, {}, 0});
    }
    void Deliver(std::span<const uint8_t> bytes) {
        if (state_ == State::Open) inbox_.push_back({TransportEvent::Kind::Received, {bytes.begin(), bytes.end()}, 0});
    }
    // A close from the core keeps the inbox, so messages delivered earlier are still polled ahead
    // of the Disconnected event. Nothing is queued back to the core, which made the cut itself.
    void Closed(proto::Cause cause) {
        if (state_ == State::Closed) return;
        state_ = State::Closed;
        inbox_.push_back({TransportEvent::Kind::Disconnected, {}, uint32_t(cause)});
    }
    void Orphan() { service_ = nullptr; }

private:
    enum class State { Idle, Connecting, Open, Closed };
    LoopbackService* service_;
    server::ConnId id_;
    std::string address_;
    State state_ = State::Idle;
    std::vector<TransportEvent> inbox_;
};

void LoopbackService::Transport::send(server::ConnId conn, proto::Channel, std::span<const std::uint8_t> bytes) {
    if (auto it = service_.clients_.find(conn); it != service_.clients_.end()) it->second->Deliver(bytes);
}

void LoopbackService::Transport::disconnect(server::ConnId conn, proto::Cause cause) {
    if (auto it = service_.clients_.find(conn); it != service_.clients_.end()) it->second->Closed(cause);
}

std::unique_ptr<LoopbackService> LoopbackService::Create(std::string& error, server::ServerConfig config) {
    auto rules = server::RoomRules::Load(ContentFolder().string(), error);
    if (!rules) return nullptr;
    return std::make_unique<LoopbackService>(std::move(*rules), config);
}

// The core is given a reference to the transport, so the transport is made first and, by member
// order, destroyed last. The first tick sets the core's clock to 0 before any client connects.
LoopbackService::LoopbackService(server::RoomRules rules, server::ServerConfig config)
    : transport_(std::make_unique<Transport>(*this)),
      core_(std::make_unique<server::ServerCore>(*transport_, config, std::move(rules))) {
    core_->tick(now_);
}

LoopbackService::~LoopbackService() {
    // Clients in the map may outlive the service; with their pointer cleared, their later calls
    // and destructors leave it alone.
    for (auto& [id, client] : clients_) client->Orphan();
}

std::unique_ptr<ByteTransport> LoopbackService::Connect(std::string address) {
    return std::make_unique<ClientEnd>(*this, nextConn_++, std::move(address));
}

std::unique_ptr<RoomLink> LoopbackService::MakeRoomLink(std::string address) {
    return std::make_unique<ProtocolRoomLink>(Connect(std::move(address)));
}

std::unique_ptr<ChatLink> LoopbackService::MakeChatLink(std::string address) {
    return std::make_unique<ProtocolChatLink>(Connect(std::move(address)));
}

void LoopbackService::Pump() {
    // A call made while the core is handling a message returns at once; the running loop picks up
    // whatever was queued meanwhile.
    if (pumping_) return;
    pumping_ = true;
    while (!pending_.empty()) {
        // Taken off the queue before it is handled, since handling may add to the queue.
        Pending p = std::move(pending_.front());
        pending_.pop_front();
        const auto client = clients_.find(p.conn);
        switch (p.kind) {
            case Pending::Kind::Connect:
                // The client is opened before the core hears of it, because Deliver drops bytes
                // for an end that is not open and the core may answer within onConnect.
                if (client != clients_.end()) client->second->Opened();
                core_->onConnect(p.conn, p.address);
                break;
            case Pending::Kind::Message: core_->onReceive(p.conn, p.channel, p.bytes); break;
            case Pending::Kind::Disconnect: core_->onDisconnect(p.conn); break;
        }
    }
    pumping_ = false;
}

void LoopbackService::Advance(double seconds) {
    // Messages already waiting are handled at the old time: with the clock at 2.0, Advance(0.5)
    // pumps them first and only then ticks the core to 2.5.
    Pump();
    now_ += seconds;
    core_->tick(now_);
}

void LoopbackService::Shutdown() {
    // What clients sent before the shutdown still reaches the core first.
    Pump();
    core_->shutdown();
}

}  // namespace rl
