/*
 * Turns server address text into host, port and scheme and back, and picks the address to connect
 * to. ResolvedServer tries the environment override first and then the stored setting, putting
 * both through the same parser, so neither can bring in a form the other may not use. Parsing
 * fails as a whole: a caller gets a complete address or none.
 */
#include "platform/net/RoomServiceSettingsSO.h"

#include <charconv>
#include <cstdlib>

#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/json/FieldIO.h"

namespace rl {

std::optional<ServerAddress> ParseServerAddress(std::string_view text) {
    ServerScheme scheme = ServerScheme::Enet;
    // Neither prefix begins the other, so their order does not matter. The closing slash is
    // dropped only after a scheme; in plain "host:7350/" it stays in the port and fails the number
    // check.
    for (const auto& [prefix, value] : {std::pair{std::string_view("ws://"), ServerScheme::Ws},
                                        std::pair{std::string_view("wss://"), ServerScheme::Wss}})
        if (text.starts_with(prefix)) {
            scheme = value;
            text.remove_prefix(prefix.size());
            if (text.ends_with('/')) text.remove_suffix(1);
        }
    std::string_view host, port;
    if (!text.empty() && text.front() == '[') {
        const auto close = text.find(']');
        // For "[::1]:7350" the bracket closes at index 4, so the host is the 3 characters from
        // index 1 and the port starts at index 6.
        if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':') return std::nullopt;
        host = text.substr(1, close - 1);
        port = text.substr(close + 2);
    } else {
        const auto colon = text.rfind(':');
        if (colon == std::string_view::npos) return std::nullopt;
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
        if (host.find(':') != std::string_view::npos) return std::nullopt;  // bare IPv6 needs brackets
    }
    if (host.empty() || host.size() > 253 || port.empty()) return std::nullopt;
    for (char c : host)
        if (static_cast<unsigned char>(c) <= ' ' || c == '/' || c == '\\') return std::nullopt;
    unsigned value = 0;
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
    // The end check rejects trailing text such as "7350x", and the range check must come before
    // the cast, which would wrap 65536 to 0.
    if (error != std::errc{} || end != port.data() + port.size() || value == 0 || value > 65535) return std::nullopt;
    return ServerAddress{std::string(host), static_cast<uint16_t>(value), scheme};
}

std::string FormatServerAddress(const ServerAddress& address) {
    const char* prefix = address.scheme == ServerScheme::Ws ? "ws://" : address.scheme == ServerScheme::Wss ? "wss://" : "";
    // A colon in the host means it needs its brackets back, or the parser would refuse the result.
    const bool v6 = address.host.find(':') != std::string::npos;
    return prefix + (v6 ? "[" + address.host + "]" : address.host) + ":" + std::to_string(address.port);
}

std::shared_ptr<RoomServiceSettingsSO> RoomServiceSettingsSO::GetLocalFile() {
    return Resources::Load<RoomServiceSettingsSO>(kPath);
}

std::optional<ServerAddress> RoomServiceSettingsSO::ResolvedServer() const {
    // A variable that is set but empty counts as unset, with no error logged.
    if (const char* env = std::getenv(kServerOverrideVariable); env && *env) {
        if (auto address = ParseServerAddress(env)) return address;
        Log::Error(std::string(kServerOverrideVariable) + " is not host:port or ws://host:port (\"" + env + "\"); using the settings' server");
    }
    if (auto address = ParseServerAddress(Server)) return address;
    Log::Error("room service settings: server \"" + Server + "\" is not host:port");
    return std::nullopt;
}

RL_REGISTER_RESOURCE(RoomServiceSettingsSO)

}  // namespace rl
