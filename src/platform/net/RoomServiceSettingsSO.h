#pragma once
// The room service's connection settings: where the server is and what the game tells it
// about itself. The chat service is reached through the same server with its own app id.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/ScriptableObject.h"

namespace rl {

// How a server is reached: ENet over UDP, or WebSocket over TCP (plain or TLS) for browsers and
// networks that pass no UDP.
enum class ServerScheme : uint8_t { Enet, Ws, Wss };

struct ServerAddress {
    std::string host;
    uint16_t port = 0;
    ServerScheme scheme = ServerScheme::Enet;
    bool operator==(const ServerAddress&) const = default;
};

// "host:port" (ENet) with a port from 1 to 65535, "[v6]:port" for IPv6 literals, and the same
// after "ws://" or "wss://" (a trailing "/" is allowed). None for anything else.
std::optional<ServerAddress> ParseServerAddress(std::string_view text);
// The text ParseServerAddress reads back into the same address.
std::string FormatServerAddress(const ServerAddress& address);

class RoomServiceSettingsSO : public ScriptableObject {
    RL_RESOURCE(RoomServiceSettingsSO)

public:
    static constexpr const char* kPath = "GAME SETTINGS/ROOM SERVICE SETTINGS SO";
    static constexpr const char* kServerOverrideVariable = "REVLINE_SERVER";
    static std::shared_ptr<RoomServiceSettingsSO> GetLocalFile();

    std::string Server = "127.0.0.1:7350";  // host:port of revline-server
    std::string AppIdRealtime;                // application id of the room service
    std::string AppIdChat;                    // application id of the chat service
    std::string AppVersion = "1.0";           // clients of other versions never meet
    std::string FixedRegion = "local";
    int32_t SerializationRate = 20;   // state-stream and transform writes per second
    // The object templates that may be created through the room; nothing else is built.
    std::vector<std::string> NetworkTemplates;

    // $REVLINE_SERVER when it is set and well formed, otherwise `Server`; none (one error line)
    // when neither is a valid host:port.
    std::optional<ServerAddress> ResolvedServer() const;

    template <class V>
    void Fields(V& v) {
        v("Server", Server);
        v("AppIdRealtime", AppIdRealtime);
        v("AppIdChat", AppIdChat);
        v("AppVersion", AppVersion);
        v("FixedRegion", FixedRegion);
        v("SerializationRate", SerializationRate);
        v("NetworkTemplates", NetworkTemplates);
    }
};

}  // namespace rl
