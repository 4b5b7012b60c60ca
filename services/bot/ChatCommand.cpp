#include "ChatCommand.h"

#include <iostream>

#include <nlohmann/json.hpp>

#include "BotChatter.h"
#include "ChatRun.h"
#include "chat/BasicMessengerType.h"

namespace rl::bot {
namespace {

const char* CauseName(DisconnectCause cause) { return DisconnectCauseName(cause); }

}  // namespace

int RunChatCommand(const ChatCommandOptions& options) {
    BotChatter chatter(options.server, options.name);
    std::vector<BotChatter*> all{&chatter};
    std::string problem;
    int published = 0;
    if (!chatter.Connect() || !ChatUntil(all, [&] { return chatter.connected || chatter.disconnected; }, 10.0) ||
        !chatter.connected) {
        problem = "could not connect to the chat service";
    } else if (!chatter.client().Subscribe(options.channel, -1) ||
               !ChatUntil(all, [&] { return !chatter.subscriptions.empty() || chatter.disconnected; }, 10.0) ||
               chatter.subscriptions.empty() || !chatter.subscriptions.back().second) {
        problem = "the channel \"" + options.channel + "\" refused the subscription";
    } else {
        BasicMessengerType message;
        message.nationIndex = options.nationIndex;
        message.AuthValues = chatter.userId();
        message.playerName = options.name;
        message.messengerText = options.say;
        for (int i = 0; !options.say.empty() && i < options.repeat && chatter.connected; ++i)
            if (chatter.client().PublishMessage(options.channel, message.ToJson())) ++published;
        ChatUntil(all, [&] { return chatter.disconnected; }, options.listenSeconds);
    }
    const bool ok = problem.empty();

    nlohmann::ordered_json report;
    report["channel"] = options.channel;
    report["userId"] = chatter.userId();
    report["published"] = published;
    nlohmann::ordered_json received = nlohmann::ordered_json::array();
    for (const ChatReceived& r : chatter.received) {
        const BasicMessengerType m(r.text);
        received.push_back({{"channel", r.channel}, {"sender", r.sender}, {"nationIndex", m.nationIndex},
                            {"playerName", m.playerName}, {"messengerText", m.messengerText},
                            {"own", r.sender == chatter.userId()}});
    }
    report["received"] = received;
    report["disconnected"] = chatter.disconnected;
    report["disconnectCause"] = CauseName(chatter.disconnectCause);
    report["ok"] = ok;
    if (!ok) report["problem"] = problem;
    const auto replace = nlohmann::ordered_json::error_handler_t::replace;
    if (options.json) {
        std::cout << report.dump(2, ' ', false, replace) << "\n";
    } else {
        for (const auto& r : received)
            std::cout << "[" << r["channel"].get<std::string>() << "] " << r["playerName"].get<std::string>() << ": "
                      << r["messengerText"].get<std::string>() << "\n";
        std::cout << "published " << published << ", received " << received.size()
                  << (chatter.disconnected ? std::string(", disconnected: ") + CauseName(chatter.disconnectCause) : "")
                  << "\n";
    }
    if (!ok) std::cerr << "revline-bot: " << problem << "\n";
    return ok ? 0 : 1;
}

}  // namespace rl::bot
