/*
 * Turns chat requests into wire messages and arriving wire messages into chat events, over one
 * ProtocolConnection that it owns. Requests leave as soon as Send is called, while events come out
 * only through Poll, which appends them in order of arrival. The end of the connection is told
 * once, as the last event. A request or message type with no branch here is passed over in
 * silence, so a new kind needs its own branch.
 */
#include "platform/net/ProtocolChatLink.h"

#include <algorithm>

#include "platform/net/EnetChatLink.h"
#include "platform/net/Transports.h"

namespace rl {

ProtocolChatLink::ProtocolChatLink(std::unique_ptr<ByteTransport> transport) : connection_(std::move(transport)) {}

void ProtocolChatLink::Open() { connection_.Open(); }

void ProtocolChatLink::Send(const ChatRequest& request) {
    std::visit(
        [this](const auto& r) {
            using T = std::decay_t<decltype(r)>;
            // The lambda is compiled once for each request type, and only the matching branch is
            // kept, so a branch may name fields the other types do not have.
            if constexpr (std::is_same_v<T, chat_request::Connect>) {
                connection_.Send(
                    proto::Hello{proto::kProtocolVersion, r.appId, r.appVersion, r.region, r.userId, r.identityToken});
            } else if constexpr (std::is_same_v<T, chat_request::Subscribe>) {
                // "As much as the channel keeps" is the most the server sends.
                const int count = r.historyCount < 0 ? int(proto::kMaxChatHistory)
                                                     : std::min(r.historyCount, int(proto::kMaxChatHistory));
                // The limits are applied before narrowing to 16 bits: -1 asks for kMaxChatHistory
                // lines and 0 for none, while 65537, cast as it stands, would wrap to 1.
                connection_.Send(proto::ChatSubscribe{r.channel, static_cast<uint16_t>(count)});
            } else if constexpr (std::is_same_v<T, chat_request::Unsubscribe>) {
                // The wire message names one channel, so a request for three channels becomes
                // three messages and an empty list sends nothing.
                for (const std::string& c : r.channels) connection_.Send(proto::ChatUnsubscribe{c});
            } else if constexpr (std::is_same_v<T, chat_request::Publish>) {
                connection_.Send(proto::ChatPublish{r.channel, r.message});
            } else if constexpr (std::is_same_v<T, chat_request::Disconnect>) {
                // No event is pushed from here; Disconnected comes from Poll once the connection
                // counts as ended.
                connection_.Close();
            }
        },
        request);
}

void ProtocolChatLink::Poll(std::vector<ChatEvent>& out) {
    connection_.Poll([&](const proto::Message& message) {
        std::visit(
            [&](const auto& m) {
                using T = std::decay_t<decltype(m)>;
                if constexpr (std::is_same_v<T, proto::Welcome>) {
                    out.push_back(chat_event::Connected{m.userId});
                } else if constexpr (std::is_same_v<T, proto::ChatSubscribed>) {
                    out.push_back(chat_event::Subscribed{m.channel, true});
                    // Subscribed goes out first, so the receiver knows the channel before its old
                    // lines arrive. An empty history adds no event.
                    if (!m.history.empty()) {
                        // Senders and messages are parallel lists: entry i of one belongs to entry
                        // i of the other, so both must grow in the same step.
                        chat_event::Messages history{m.channel, {}, {}};
                        for (const proto::ChatLine& line : m.history) {
                            history.senders.push_back(line.senderUserId);
                            history.messages.push_back(line.text);
                        }
                        out.push_back(std::move(history));
                    }
                } else if constexpr (std::is_same_v<T, proto::ChatUnsubscribed>) {
                    out.push_back(chat_event::Unsubscribed{m.channel});
                } else if constexpr (std::is_same_v<T, proto::ChatMessage>) {
                    // A single line travels as a batch of one, so live lines, batches and history
                    // share one event type.
                    out.push_back(chat_event::Messages{m.channel, {m.line.senderUserId}, {m.line.text}});
                } else if constexpr (std::is_same_v<T, proto::ChatMessages>) {
                    chat_event::Messages batch{m.channel, {}, {}};
                    for (const proto::ChatLine& line : m.lines) {
                        batch.senders.push_back(line.senderUserId);
                        batch.messages.push_back(line.text);
                    }
                    if (!batch.messages.empty()) out.push_back(std::move(batch));
                } else if constexpr (std::is_same_v<T, proto::ChatUserSubscribed>) {
                    out.push_back(chat_event::UserSubscribed{m.channel, m.userId});
                } else if constexpr (std::is_same_v<T, proto::ChatUserUnsubscribed>) {
                    out.push_back(chat_event::UserUnsubscribed{m.channel, m.userId});
                } else if constexpr (std::is_same_v<T, proto::Denied>) {
                    out.push_back(chat_event::Refused{std::string(proto::KindName(m.request)),
                                                      std::string(proto::CauseName(m.cause))});
                }
                // Room kinds and counts mean nothing on the chat connection.
            },
            message);
    });
    // Checked after the messages are handed over, so lines that came in the same poll precede
    // Disconnected. The flag is never cleared: a link serves one connection and is not reopened.
    if (connection_.ended() && !reportedEnd_) {
        reportedEnd_ = true;
        out.push_back(chat_event::Disconnected{connection_.endCause()});
    }
}

void ProtocolChatLink::Close() { connection_.Close(); }

// The link owns the new transport and does not open it until Open is called.
std::unique_ptr<ChatLink> MakeEnetChatLink(const ServerAddress& server) {
    return std::make_unique<ProtocolChatLink>(MakeTransport(server));
}

}  // namespace rl
