#pragma once
// A room link whose service is the test itself: it sees what the client sends and says what
// the server would. For checks on what the client does with reports no honest server sends.
#include <memory>
#include <vector>

#include "platform/net/RoomClient.h"
#include "platform/net/RoomLink.h"

namespace rl::test {

struct ScriptedRoomService {
    std::vector<RoomRequest> sent;
    std::vector<RoomEvent> pending;
    bool open = false;

    template <class T>
    std::vector<T> SentOf() const {
        std::vector<T> out;
        for (const RoomRequest& r : sent)
            if (const T* t = std::get_if<T>(&r)) out.push_back(*t);
        return out;
    }
};

class ScriptedRoomLink final : public RoomLink {
public:
    explicit ScriptedRoomLink(std::shared_ptr<ScriptedRoomService> service) : service_(std::move(service)) {}
    void Open() override { service_->open = true; }
    void Send(const RoomRequest& request) override { service_->sent.push_back(request); }
    void Poll(std::vector<RoomEvent>& out) override {
        for (RoomEvent& e : service_->pending) out.push_back(std::move(e));
        service_->pending.clear();
    }
    void Close() override { service_->open = false; }

private:
    std::shared_ptr<ScriptedRoomService> service_;
};

inline RoomClient::LinkFactory ScriptedFactory(std::shared_ptr<ScriptedRoomService> service) {
    return [service](const ServerAddress&) { return std::make_unique<ScriptedRoomLink>(service); };
}

}  // namespace rl::test
