#pragma once
// The chat link over the wire protocol, on a connection of its own.
#include <memory>

#include "platform/net/ChatLink.h"
#include "platform/net/ProtocolConnection.h"

namespace rl {

class ProtocolChatLink final : public ChatLink {
public:
    explicit ProtocolChatLink(std::unique_ptr<ByteTransport> transport);

    void Open() override;
    void Send(const ChatRequest& request) override;
    void Poll(std::vector<ChatEvent>& out) override;
    void Close() override;

    ProtocolConnection& connection() { return connection_; }

private:
    ProtocolConnection connection_;
    bool reportedEnd_ = false;
};

}  // namespace rl
