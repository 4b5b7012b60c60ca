// revline-bot: a headless client of revline-server for probes and load.
//
//   revline-bot probe --server H:P --scenario rooms|order|acl|chat|abuse [--clients N] [--json]
//   revline-bot crowd --server H:P --rooms N --hz 20 --seconds S [--json]
//   revline-bot play --server H:P --data-dir D --host public|friend | --join public|<id> --driver builtin:good --bet B --races K [--leave-after S] [--chat TEXT]
//   revline-bot ranked --server H:P --data-dir D --driver builtin:good --races K [--json]
//   revline-bot chat --server H:P --channel WORLD|<nation> [--say TEXT] [--listen S] [--until N] [--json]
//   revline-bot chat --server H:P --room ID --say TEXT [--listen S] [--json]
//
// Every subcommand exits 0 when all its checks passed, 1 when one failed, 2 for bad usage.
#include <cstdio>
#include <iostream>
#include <map>
#include <optional>

#include "options/CommandLineOptions.h"

#include "ChatCommand.h"
#include "app/CommandLine.h"
#include "economy/SaveValueRanges.h"
#include "PlayCommand.h"
#include "Crowd.h"
#include "Probe.h"
#include "platform/core/Log.h"
#include "platform/net/RoomServiceSettingsSO.h"

namespace {

using rl::bot::ProbeOptions;

// Maps the --scenario value to the function that runs it. The names are repeated by hand in the
// option's help text, so a new entry has to be added there as well.
const std::map<std::string, rl::bot::Scenario> kScenarios = {
    {"rooms", rl::bot::ProbeRooms}, {"order", rl::bot::ProbeOrder}, {"acl", rl::bot::ProbeAcl},
    {"chat", rl::bot::ProbeChat},   {"abuse", rl::bot::ProbeAbuse},
};

// Writes to stderr so that stdout carries nothing but reports and requested help. The 2 it returns
// is passed straight on by main as the exit code.
int Usage(const std::string& problem, const cxxopts::Options& options) {
    std::cerr << "revline-bot: " << problem << "\n\n" << options.help() << "\n";
    return 2;
}

// Every number has a bound: a count or a time past it is a typing mistake that would exhaust
// memory or never end. NaN fails both comparisons.
constexpr int kMostClients = 10000;
constexpr int kMostRoundTrips = 1000000;
constexpr double kMostWaitSeconds = 600.0;
constexpr int kMostCrowdRooms = 5000;
constexpr double kMostRunSeconds = 3600.0;
constexpr int kMostRaces = 1000;

bool Within(double value, double lo, double hi) { return value >= lo && value <= hi; }

// UTF-8 characters: every byte but the continuation bytes (10xxxxxx) starts one.
std::size_t CharacterCount(const std::string& text) {
    std::size_t count = 0;
    for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

}  // namespace

int main(int argc, char** argv) {
    cxxopts::Options options("revline-bot", "A headless client of revline-server: probes of its rules and crowds for load.");
    options.positional_help("probe|crowd|chat");
    options.add_options()
        ("command", "probe, crowd or chat", cxxopts::value<std::string>())
        ("server", "host:port (ENet) or ws://host:port of revline-server (default: $REVLINE_SERVER, else the game's room service settings)",
         cxxopts::value<std::string>())
        ("scenario", "probe: rooms, order, acl, chat or abuse", cxxopts::value<std::string>())
        ("clients", "probe: the crowd size of the scenario (order: operations; chat: flood messages; abuse: abusive clients); 0 for its default",
         cxxopts::value<int>()->default_value("0"))
        ("round-trips", "abuse: round trips of the honest pair; 0 for 10,000", cxxopts::value<int>()->default_value("0"))
        ("wait", "seconds a step may wait for an answer (0: the scenario's default)", cxxopts::value<double>()->default_value("0"))
        ("rooms", "crowd: rooms, two clients each", cxxopts::value<int>()->default_value("10"))
        ("hz", "crowd: rider-state messages per second per client", cxxopts::value<int>()->default_value("20"))
        ("seconds", "crowd: how long the crowd streams", cxxopts::value<double>()->default_value("10"))
        ("channel", "chat: the channel, WORLD or a nation's label", cxxopts::value<std::string>()->default_value("WORLD"))
        ("say", "chat: a message to publish once subscribed", cxxopts::value<std::string>()->default_value(""))
        ("repeat", "chat: publish the message this many times back to back", cxxopts::value<int>()->default_value("1"))
        ("listen", "chat: seconds to listen after saying it", cxxopts::value<double>()->default_value("3"))
        ("until", "chat: past --listen, listen on (a minute at most) until this many lines were heard",
         cxxopts::value<int>()->default_value("0"))
        ("name", "chat: the player name on the messages", cxxopts::value<std::string>()->default_value("Bot"))
        ("nation", "chat: the nation index on the messages (chooses the flag)", cxxopts::value<int>()->default_value("0"))
        ("auth-values", "chat: the identity the message record claims (default: the bot's own user id)",
         cxxopts::value<std::string>()->default_value(""))
        ("room", "chat: host this friend room instead and say --say there once another player is in",
         cxxopts::value<std::string>()->default_value(""))
        ("data-dir", "play, ranked: the bot's own save folder (default: a new temporary one)", cxxopts::value<std::string>()->default_value(""))
        ("host", "play: create a room, public or friend", cxxopts::value<std::string>()->default_value(""))
        ("join", "play: join the first waiting public room (public) or a friend room by its id", cxxopts::value<std::string>()->default_value(""))
        ("bike", "play: the catalogue index of the bike to race (-1: the save's)", cxxopts::value<int>()->default_value("-1"))
        ("driver", "play, ranked: builtin:good, builtin:idle, builtin:false-start, builtin:mouse or script:FILE", cxxopts::value<std::string>()->default_value("builtin:good"))
        ("bet", "play: the stake the host sets, in coins", cxxopts::value<int>()->default_value("0"))
        ("races", "play, ranked: races to run before leaving", cxxopts::value<int>()->default_value("1"))
        ("chat", "play: say this on the world channel before hosting and in the room once the other is in",
         cxxopts::value<std::string>()->default_value(""))
        ("leave-after", "play: leave the room this many seconds into the first race", cxxopts::value<double>()->default_value("-1"))
        ("timeout", "play: give up after this many seconds", cxxopts::value<double>()->default_value("180"))
        ("trace", "play: write each race frame's time and both riders' positions to this file",
         cxxopts::value<std::string>()->default_value(""))
        ("json", "print the report as JSON")
        ("verbose", "print the client layer's log lines")
        ("h,help", "show this help");
    options.parse_positional({"command"});

    cxxopts::ParseResult args;
    try {
        args = options.parse(argc, argv);
    } catch (const std::exception& e) {
        return Usage(e.what(), options);
    }
    if (args.count("help")) {
        std::cout << options.help() << "\n";
        return 0;
    }
    if (!args.unmatched().empty()) return Usage("unexpected argument '" + args.unmatched().front() + "'", options);
    if (!rl::RefuseEmptyValues(args, {"server", "data-dir", "host", "join", "driver", "channel", "room"}, "revline-bot"))
        return 2;
    if (!args.count("command")) return Usage("say what to do: probe or crowd", options);
    std::optional<rl::ServerAddress> server;
    if (args.count("server")) server = rl::ParseServerAddress(args["server"].as<std::string>());
    else if (auto settings = rl::RoomServiceSettingsSO::GetLocalFile()) server = settings->ResolvedServer();
    if (!server) return Usage("--server must be host:port, ws://host:port or wss://host:port", options);
    rl::Log::SetQuiet(!args.count("verbose"));
    rl::Log::SetVerbose(args.count("verbose") > 0);
    const bool json = args.count("json") > 0;
    const std::string command = args["command"].as<std::string>();

    if (command == "probe") {
        if (!args.count("scenario")) return Usage("probe needs --scenario", options);
        const std::string name = args["scenario"].as<std::string>();
        const auto scenario = kScenarios.find(name);
        if (scenario == kScenarios.end()) return Usage("no scenario named " + name, options);
        ProbeOptions probe{*server, args["clients"].as<int>(), args["round-trips"].as<int>(), args["wait"].as<double>()};
        if (!Within(probe.clients, 0, kMostClients) || !Within(probe.roundTrips, 0, kMostRoundTrips) ||
            !Within(probe.seconds, 0, kMostWaitSeconds))
            return Usage("probe takes --clients from 0 to " + std::to_string(kMostClients) + ", --round-trips from 0 to " +
                             std::to_string(kMostRoundTrips) + " and --wait from 0 to " +
                             std::to_string(int(kMostWaitSeconds)) + " seconds",
                         options);
        rl::bot::ProbeReport report(name);
        scenario->second(probe, report);
        if (json) std::cout << report.ToJson().dump(2) << "\n";
        else std::cout << report.ToText();
        if (!report.passed()) std::cerr << "revline-bot: probe " << name << " failed\n";
        return report.passed() ? 0 : 1;
    }
    if (command == "crowd") {
        rl::bot::CrowdOptions crowd{*server, args["rooms"].as<int>(), args["hz"].as<int>(), args["seconds"].as<double>()};
        if (!Within(crowd.rooms, 1, kMostCrowdRooms) || !Within(crowd.hz, 1, 100) || !(crowd.seconds > 0) ||
            crowd.seconds > kMostRunSeconds)
            return Usage("crowd needs --rooms from 1 to " + std::to_string(kMostCrowdRooms) +
                             ", --hz from 1 to 100 and --seconds above 0 and at most " +
                             std::to_string(int(kMostRunSeconds)),
                         options);
        rl::bot::ProbeReport report("crowd");
        rl::bot::RunCrowd(crowd, report);
        if (json) std::cout << report.ToJson().dump(2) << "\n";
        else std::cout << report.ToText();
        if (!report.passed()) std::cerr << "revline-bot: crowd failed\n";
        return report.passed() ? 0 : 1;
    }
    if (command == "chat") {
        rl::bot::ChatCommandOptions chat{*server,
                                         args["channel"].as<std::string>(),
                                         args["say"].as<std::string>(),
                                         args["repeat"].as<int>(),
                                         args["listen"].as<double>(),
                                         args["name"].as<std::string>(),
                                         args["nation"].as<int>(),
                                         json,
                                         args["auth-values"].as<std::string>(),
                                         args["room"].as<std::string>()};
        chat.untilLines = args["until"].as<int>();
        if (chat.untilLines < 0) return Usage("chat needs --until of 0 or more lines", options);
        if (chat.channel.empty() || chat.repeat < 1 || chat.repeat > 1000 || !(chat.listenSeconds >= 0) ||
            chat.listenSeconds > 3600)
            return Usage("chat needs a --channel, --repeat from 1 to 1000 and --listen from 0 to 3600 seconds", options);
        return rl::bot::RunChatCommand(chat);
    }
    if (command == "play" || command == "ranked") {
        rl::bot::PlayCommandOptions play;
        play.ranked = command == "ranked";
        play.server = *server;
        play.dataDir = args["data-dir"].as<std::string>();
        play.host = args["host"].as<std::string>();
        play.join = args["join"].as<std::string>();
        play.bike = args["bike"].as<int>();
        play.driver = args["driver"].as<std::string>();
        play.bet = args["bet"].as<int>();
        play.races = args["races"].as<int>();
        play.leaveAfter = args["leave-after"].as<double>();
        play.chat = args["chat"].as<std::string>();
        play.timeoutSeconds = args["timeout"].as<double>();
        play.trace = args["trace"].as<std::string>();
        if (args.count("name")) play.name = args["name"].as<std::string>();
        if (args.count("nation")) play.nation = args["nation"].as<int>();
        play.json = json;
        if (play.ranked && (!play.host.empty() || !play.join.empty()))
            return Usage("ranked takes no --host or --join: the quick match picks the room", options);
        if (!play.ranked &&
            (play.host.empty() == play.join.empty() || (!play.host.empty() && play.host != "public" && play.host != "friend")))
            return Usage("play needs exactly one of --host public|friend or --join public|<room id>", options);
        // The game's own limit: a longer name is cut when the save is next read, and the server
        // may turn it down before that.
        if (CharacterCount(play.name) > rl::kMaxPlayerNameCharacters)
            return Usage("play takes a --name of at most " + std::to_string(rl::kMaxPlayerNameCharacters) +
                             " characters, as the game's name editor does",
                         options);
        if (!Within(play.races, 1, kMostRaces) || play.bet < 0)
            return Usage("play needs --races from 1 to " + std::to_string(kMostRaces) + " and a --bet of 0 or more", options);
        if (!(play.timeoutSeconds > 0) || play.timeoutSeconds > kMostRunSeconds ||
            !(play.leaveAfter < 0 || Within(play.leaveAfter, 0, play.timeoutSeconds)))
            return Usage("play needs --timeout above 0 and at most " + std::to_string(int(kMostRunSeconds)) +
                             " seconds, and --leave-after below 0 (never) or from 0 to the timeout",
                         options);
        return rl::bot::RunPlayCommand(play);
    }
    return Usage("unknown command " + command, options);
}
