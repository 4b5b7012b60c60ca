/*
 * Runs one chat connection over a replaceable link and turns its events into listener calls.
 * Requests go straight to the link, while answers wait until Service polls them and passes each to
 * Handle, which checks it against the connection state and the current or pending channel. Every
 * ending goes into a queue that Service empties last, so OnDisconnected is never called from
 * inside Connect or Disconnect. The owner therefore has to keep calling Service, even after a
 * failed connect.
 */
#include "platform/net/ChatClient.h"

#include <utility>

#include "platform/core/Log.h"
#include "platform/net/EnetChatLink.h"
#include "platform/net/NetChecks.h"

namespace rl {

ChatClient::ChatClient(ChatCallbacks* listener, LinkFactory factory)
    : listener_(listener), factory_(std::move(factory)) {
    // An empty factory means the ENet link; passing another lets the client run over a different
    // one.
    if (!factory_) factory_ = [](const ServerAddress& server) { return MakeEnetChatLink(server); };
}

// Says goodbye without going through End, so the listener gets no call during destruction. After
// Disconnect the link is already gone and nothing is sent twice.
ChatClient::~ChatClient() {
    if (link_) {
        link_->Send(chat_request::Disconnect{});
        link_->Close();
    }
}

bool ChatClient::Connect(const RoomServiceSettingsSO& settings, const std::string& userId,
                         const std::string& identityToken) {
    const auto server = settings.ResolvedServer();
    // No resolved server returns false with no disconnect queued, unlike a factory that yields no
    // link.
    return server && ConnectTo(*server, settings, userId, identityToken);
}

bool ChatClient::ConnectTo(const ServerAddress& server, const RoomServiceSettingsSO& settings,
                           const std::string& userId, const std::string& identityToken) {
    // A second connect is refused until the current connection has ended, and leaves that
    // connection untouched.
    if (state_ != State::Disconnected) return false;
    link_ = factory_(server);
    if (!link_) {
        pendingDisconnects_.push_back(DisconnectCause::ConnectFailed);
        return false;
    }
    state_ = State::Connecting;
    link_->Open();
    // Sent right after Open, without waiting for an event from the link.
    link_->Send(chat_request::Connect{settings.AppIdChat, settings.AppVersion, settings.FixedRegion, userId, identityToken});
    return true;
}

void ChatClient::Disconnect() {
    if (!link_) return;
    link_->Send(chat_request::Disconnect{});
    End(DisconnectCause::DisconnectByClientLogic);
}

// Forgets both channels so that the next connection starts with none, and queues the cause for
// Service to report.
void ChatClient::End(DisconnectCause cause) {
    if (link_) link_->Close();
    link_.reset();
    state_ = State::Disconnected;
    subscribed_.clear();
    pendingSubscribe_.clear();
    pendingDisconnects_.push_back(cause);
}

void ChatClient::Service() {
    if (link_) {
        std::vector<ChatEvent> events;
        const ChatLink* polled = link_.get();
        // Events are gathered into a local list first, because handling one may end the connection
        // and destroy the link.
        link_->Poll(events);
        for (const ChatEvent& e : events) {
            Handle(e);
            if (link_.get() != polled) break;  // the rest was an ended connection's
        }
    }
    // The queue is emptied before the calls, so a listener that connects or disconnects from
    // inside OnDisconnected adds to a fresh queue, reported by the next Service.
    for (DisconnectCause cause : std::exchange(pendingDisconnects_, {}))
        if (listener_) listener_->OnDisconnected(cause);
}

bool ChatClient::Subscribe(const std::string& channel, int historyCount) {
    if (!CanChat() || !FitsText(channel, proto::kMaxChannelBytes)) return false;
    // Only one subscription can be pending. Asking for "a" and then "b" before the answer makes
    // Handle drop the reply for "a".
    pendingSubscribe_ = channel;
    link_->Send(chat_request::Subscribe{channel, historyCount});
    return true;
}

bool ChatClient::Unsubscribe(const std::vector<std::string>& channels) {
    if (!CanChat()) return false;
    std::vector<std::string> named;
    for (const std::string& c : channels) {
        if (c.empty()) continue;  // nothing was subscribed yet
        named.push_back(c);
        if (c == subscribed_) subscribed_.clear();  // no more of its messages from now on
        if (c == pendingSubscribe_) pendingSubscribe_.clear();
    }
    // A list with nothing but empty names sends no request and still returns true.
    if (!named.empty()) link_->Send(chat_request::Unsubscribe{named});
    return true;
}

// True means the message was handed to the link, not that it was delivered. The text limit counts
// bytes, not characters, and a message of exactly that size passes.
bool ChatClient::PublishMessage(const std::string& channel, const std::string& message) {
    if (!CanChat() || !FitsText(channel, proto::kMaxChannelBytes) || message.size() > proto::kMaxChatTextBytes)
        return false;
    link_->Send(chat_request::Publish{channel, message});
    return true;
}

void ChatClient::Handle(const ChatEvent& event) {
    // Events that don't fit the state or channel only raise dropped_ and never reach the listener.
    // Refused and Disconnected are accepted in any state.
    std::visit(
        [this](const auto& e) {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, chat_event::Connected>) {
                if (state_ != State::Connecting) return void(++dropped_);
                state_ = State::Connected;
                userId_ = e.userId;
                if (listener_) listener_->OnConnected();
            } else if constexpr (std::is_same_v<T, chat_event::Subscribed>) {
                if (!CanChat() || e.channel != pendingSubscribe_) return void(++dropped_);
                // Cleared before the callback, so a new Subscribe made inside OnSubscribed keeps
                // its own pending channel.
                pendingSubscribe_.clear();
                // A failed subscription leaves the current channel in place: if "b" fails while in
                // "a", messages of "a" still arrive.
                if (e.ok) subscribed_ = e.channel;
                if (listener_) listener_->OnSubscribed({e.channel}, {e.ok});
            } else if constexpr (std::is_same_v<T, chat_event::Unsubscribed>) {
                if (!CanChat()) return void(++dropped_);
                if (listener_) listener_->OnUnsubscribed({e.channel});
            } else if constexpr (std::is_same_v<T, chat_event::Messages>) {
                // Only the channel we are in; stragglers of the one we left are not shown.
                if (!CanChat() || e.channel.empty() || e.channel != subscribed_ ||
                    e.senders.size() != e.messages.size())
                    return void(++dropped_);
                // The lists are known to be of equal length here, so the listener can walk them
                // with one index.
                if (listener_) listener_->OnGetMessages(e.channel, e.senders, e.messages);
            } else if constexpr (std::is_same_v<T, chat_event::UserSubscribed>) {
                if (!CanChat() || e.channel != subscribed_ || !IsPrintableText(e.userId)) return void(++dropped_);
                if (listener_) listener_->OnUserSubscribed(e.channel, e.userId);
            } else if constexpr (std::is_same_v<T, chat_event::UserUnsubscribed>) {
                if (!CanChat() || e.channel != subscribed_ || !IsPrintableText(e.userId)) return void(++dropped_);
                if (listener_) listener_->OnUserUnsubscribed(e.channel, e.userId);
            } else if constexpr (std::is_same_v<T, chat_event::Refused>) {
                ++refused_;
                Log::Error("chat service refused " + ForLog(e.request) + ": " + ForLog(e.cause));
                // A refused subscription is reported as one that failed.
                if (e.request == "ChatSubscribe" && !pendingSubscribe_.empty()) {
                    // Taking the name out also means a late Subscribed event for that channel is
                    // dropped rather than reported a second time.
                    const std::string channel = std::exchange(pendingSubscribe_, {});
                    if (listener_) listener_->OnSubscribed({channel}, {false});
                }
            } else if constexpr (std::is_same_v<T, chat_event::Disconnected>) {
                // A missing cause becomes ServerError, so the listener is never given None from
                // here. Service reports it in the same call, after its event loop.
                End(e.cause == DisconnectCause::None ? DisconnectCause::ServerError : e.cause);
            }
        },
        event);
}

}  // namespace rl
