/*
 * Runs one chat session from start to finish and turns it into a report and an exit code. With a
 * room id it hosts that room, says its text once another player's snapshot has come, and reads the
 * room's lines from the calls the player recorded; otherwise it subscribes to a channel, publishes
 * there and reads what the chatter recorded. Both paths are a chain of steps that stops at the
 * first failure and puts its words in `problem`. An empty `problem` is what success means: it
 * decides "ok", the stderr line and whether the code is 0 or 1.
 */
#include "ChatCommand.h"

#include <iostream>

#include <nlohmann/json.hpp>

#include "BotChatAnnouncer.h"
#include "BotChatter.h"
#include "BotPlayer.h"
#include "ChatRun.h"
#include "chat/BasicMessengerType.h"
#include "chat/RoomChat.h"
#include "chat/RoomChatLine.h"
#include "economy/NetworkPackageData.h"
#include "online/InRoomMainStateController.h"
#include "platform/ui/RichText.h"
#include "protocol/Limits.h"

namespace rl::bot {
namespace {

const char* CauseName(DisconnectCause cause) { return DisconnectCauseName(cause); }

// A server that answered with a refusal is not one that could not be reached.
std::string ConnectProblem(const char* service, bool refused, DisconnectCause cause) {
    // A drop that left no cause has nothing to put in the brackets, so it gets the plain wording
    // below.
    if (refused && cause != DisconnectCause::None)
        return std::string("the ") + service + " service refused the connection (" + CauseName(cause) + ")";
    return std::string("could not connect to the ") + service + " service";
}

}  // namespace

// Fails only when connecting or creating the room fails. If nobody comes, "saidInRoom" is false
// but the result is still 0.
int RunRoomChat(const ChatCommandOptions& options) {
    BotPlayer player(options.server, options.name);
    // Room lines come as remote calls on this view and collect in `player.calls`, which the report
    // reads at the end.
    player.Listen(RoomChat::kSceneViewId);
    BotChatAnnouncer announcer(options.name, options.say);
    std::vector<BotPlayer*> all{&player};
    std::string problem;
    // A refusal or a drop ends the wait too, instead of using up the ten seconds, so `joined` has
    // to be checked again afterwards.
    const auto inRoom = [&] { return player.joined || player.createFailed != RoomErrorCode::None || player.disconnected; };
    if (!player.Connect() || !RunUntil(all, [&] { return player.connected || player.disconnected; }, 10.0) || !player.connected) {
        problem = ConnectProblem("room", player.disconnected, player.disconnectCause);
    } else if (!player.client().CreateRoom(options.room, RoomOptions{2, false, true}) || !RunUntil(all, inRoom, 10.0) ||
               !player.joined) {
        problem = "could not create the room \"" + options.room + "\"";
    } else {
        // As any host does: its snapshot in the room, whose name its chat lines must carry.
        NetworkPackageData snapshot;
        snapshot.playerName = options.name;
        player.client().SetCustomProperties({{InRoomMainStateController::kMasterPackageKey, snapshot.ToJson()}});
        // Someone to talk to first: the other's in-room screen is open (and its chat cleared) once
        // it has written its snapshot. Then one line, then listen.
        const auto otherScreenOpen = [&] {
            // The log keeps earlier changes, so once the key has been seen this stays true on
            // later checks.
            for (const auto& [key, value] : player.propertyLog)
                if (key == InRoomMainStateController::kOcPackageKey) return true;
            return false;
        };
        // The condition does the talking itself: `&&` holds the line back until the other's screen
        // is open, and a false return means another try at the next check. This wait and the next
        // each get the full `listenSeconds`, so 3 seconds can become about 6.
        RunUntil(all, [&] { return (otherScreenOpen() && announcer.SayInRoom(player.client())) || player.disconnected; },
                 options.listenSeconds);
        // Listening ends early when the one to listen to has gone.
        RunUntil(all, [&] { return player.disconnected || (announcer.saidInRoom() && !player.left.empty()); },
                 options.listenSeconds);
    }
    // The argument count and type are tested before the text is taken out, because another player
    // may send the call in a different shape; such calls are skipped.
    nlohmann::ordered_json lines = nlohmann::ordered_json::array();
    for (const ReceivedCall& call : player.calls)
        if (call.viewId == RoomChat::kSceneViewId && call.method == RoomChat::kRemoteCallName && call.args.size() == 1 &&
            std::holds_alternative<std::string>(call.args[0]))
            lines.push_back(PlainText(RoomChatLine::ForDisplay(std::get<std::string>(call.args[0]))));
    nlohmann::ordered_json report;
    report["room"] = options.room;
    report["saidInRoom"] = announcer.saidInRoom();
    report["roomLines"] = lines;
    report["ok"] = problem.empty();
    if (!problem.empty()) report["problem"] = problem;
    // Text from other players may be broken UTF-8, on which `dump` throws by default; this puts a
    // replacement character there instead.
    const auto replace = nlohmann::ordered_json::error_handler_t::replace;
    if (options.json) {
        std::cout << report.dump(2, ' ', false, replace) << "\n";
    } else {
        for (const auto& line : lines) std::cout << line.get<std::string>() << "\n";
        std::cout << (announcer.saidInRoom() ? "said it in the room" : "nobody came to the room") << "\n";
    }
    // The request needs some servicing to go out before the player is destroyed, hence the short
    // run after it.
    player.client().Disconnect();
    RunFor(all, 0.1);
    // Kept off stdout, so that with `json` set the output there stays a single JSON document.
    if (!problem.empty()) std::cerr << "revline-bot: " << problem << "\n";
    return problem.empty() ? 0 : 1;
}

int RunChatCommand(const ChatCommandOptions& options) {
    if (!options.room.empty()) return RunRoomChat(options);
    // Refused before connecting: the chat service never takes a message past its limit (the
    // record around the text counts too; a text just under it fails when published).
    if (options.say.size() > proto::kMaxChatTextBytes) {
        // The size is in bytes, not characters: "é" in UTF-8 counts as 2.
        std::cerr << "revline-bot chat: --say is " << options.say.size() << " bytes; a chat message takes at most "
                  << proto::kMaxChatTextBytes << "\n";
        return 2;
    }
    BotChatter chatter(options.server, options.name);
    std::vector<BotChatter*> all{&chatter};
    std::string problem;
    int published = 0;
    if (!chatter.Connect() || !ChatUntil(all, [&] { return chatter.connected || chatter.disconnected; }, 10.0) ||
        !chatter.connected) {
        problem = ConnectProblem("chat", chatter.disconnected, chatter.disconnectCause);
    } else if (!chatter.client().Subscribe(options.channel, -1) ||
               !ChatUntil(all, [&] { return !chatter.subscriptions.empty() || chatter.disconnected; }, 10.0) ||
               chatter.subscriptions.empty() || !chatter.subscriptions.back().second) {
        // Also the answer when the request could not be made, the connection dropped or ten
        // seconds passed without a reply.
        problem = "the channel \"" + options.channel + "\" refused the subscription";
    } else {
        BasicMessengerType message;
        message.nationIndex = options.nationIndex;
        message.AuthValues = options.authValues.empty() ? chatter.userId() : options.authValues;
        message.playerName = options.name;
        message.messengerText = options.say;
        // A failed publish does not stop the loop, it just goes uncounted: with `repeat` 3 and one
        // failure, `published` ends at 2 and the run reports "published 2 of 3 messages".
        for (int i = 0; !options.say.empty() && i < options.repeat && chatter.connected; ++i)
            if (chatter.client().PublishMessage(options.channel, message.ToJson())) ++published;
        ChatUntil(all, [&] { return chatter.disconnected; }, options.listenSeconds);
        // Lines heard during the first wait count too. Hearing fewer than asked for is not a
        // failure.
        if (options.untilLines > 0)
            ChatUntil(all, [&] { return chatter.disconnected || chatter.received.size() >= std::size_t(options.untilLines); },
                      60.0);
        if (!options.say.empty() && published < options.repeat)
            problem = "published " + std::to_string(published) + " of " + std::to_string(options.repeat) + " messages";
    }
    const bool ok = problem.empty();

    nlohmann::ordered_json report;
    report["channel"] = options.channel;
    report["userId"] = chatter.userId();
    report["published"] = published;
    nlohmann::ordered_json received = nlohmann::ordered_json::array();
    for (const ChatReceived& r : chatter.received) {
        // The panel fields are read back out of the message text, while "own" goes by the sender,
        // so an identity claimed through `authValues` does not change it.
        const BasicMessengerType m(r.text);
        received.push_back({{"channel", r.channel}, {"sender", r.sender}, {"nationIndex", m.nationIndex},
                            {"playerName", m.playerName}, {"messengerText", m.messengerText},
                            {"own", r.sender == chatter.userId()}});
    }
    report["received"] = received;
    // A drop after everything was published shows here and in the cause, but leaves "ok" true.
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
