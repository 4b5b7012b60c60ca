// revline-bot: a headless client of revline-server for probes and load.
//
//   revline-bot probe --server H:P --scenario rooms|order|acl|chat|abuse [--clients N] [--json]
//   revline-bot crowd --server H:P --rooms N --hz 20 --seconds S [--json]
//   revline-bot chat --server H:P --channel WORLD|<nation> [--say TEXT] [--listen S] [--json]
//   revline-bot chat --server H:P --room ID --say TEXT [--listen S] [--json]
//
// Every subcommand exits 0 when all its checks passed, 1 when one failed, 2 for bad usage.
#include <cstdio>
#include <iostream>
#include <map>
#include <optional>

#include <cxxopts.hpp>

#include "ChatCommand.h"
#include "Crowd.h"
#include "Probe.h"
#include "platform/core/Log.h"
#include "platform/net/RoomServiceSettingsSO.h"

namespace {

using rl::bot::ProbeOptions;

const std::map<std::string, rl::bot::Scenario> kScenarios = {
    {"rooms", rl::bot::ProbeRooms}, {"order", rl::bot::ProbeOrder}, {"acl", rl::bot::ProbeAcl},
    {"chat", rl::bot::ProbeChat},   {"abuse", rl::bot::ProbeAbuse},
};

int Usage(const std::string& problem, const cxxopts::Options& options) {
    std::cerr << "revline-bot: " << problem << "\n\n" << options.help() << "\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    cxxopts::Options options("revline-bot", "A headless client of revline-server: probes of its rules and crowds for load.");
    options.positional_help("probe|crowd|chat");
    options.add_options()
        ("command", "probe, crowd or chat", cxxopts::value<std::string>())
        ("server", "host:port of revline-server (default: $REVLINE_SERVER, else the game's room service settings)",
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
        ("name", "chat: the player name on the messages", cxxopts::value<std::string>()->default_value("Bot"))
        ("nation", "chat: the nation index on the messages (chooses the flag)", cxxopts::value<int>()->default_value("0"))
        ("auth-values", "chat: the identity the message record claims (default: the bot's own user id)",
         cxxopts::value<std::string>()->default_value(""))
        ("room", "chat: host this friend room instead and say --say there once another player is in",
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
    if (!args.count("command")) return Usage("say what to do: probe or crowd", options);
    std::optional<rl::ServerAddress> server;
    if (args.count("server")) server = rl::ParseServerAddress(args["server"].as<std::string>());
    else if (auto settings = rl::RoomServiceSettingsSO::GetLocalFile()) server = settings->ResolvedServer();
    if (!server) return Usage("--server must be host:port", options);
    rl::Log::SetQuiet(!args.count("verbose"));
    const bool json = args.count("json") > 0;
    const std::string command = args["command"].as<std::string>();

    if (command == "probe") {
        if (!args.count("scenario")) return Usage("probe needs --scenario", options);
        const std::string name = args["scenario"].as<std::string>();
        const auto scenario = kScenarios.find(name);
        if (scenario == kScenarios.end()) return Usage("no scenario named " + name, options);
        ProbeOptions probe{*server, args["clients"].as<int>(), args["round-trips"].as<int>(), args["wait"].as<double>()};
        if (probe.clients < 0 || probe.roundTrips < 0 || probe.seconds < 0) return Usage("counts cannot be negative", options);
        rl::bot::ProbeReport report(name);
        scenario->second(probe, report);
        if (json) std::cout << report.ToJson().dump(2) << "\n";
        else std::cout << report.ToText();
        if (!report.passed()) std::cerr << "revline-bot: probe " << name << " failed\n";
        return report.passed() ? 0 : 1;
    }
    if (command == "crowd") {
        rl::bot::CrowdOptions crowd{*server, args["rooms"].as<int>(), args["hz"].as<int>(), args["seconds"].as<double>()};
        if (crowd.rooms < 1 || crowd.hz < 1 || crowd.hz > 100 || !(crowd.seconds > 0))
            return Usage("crowd needs --rooms of at least 1, --hz from 1 to 100 and --seconds above 0", options);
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
        if (chat.channel.empty() || chat.repeat < 1 || chat.repeat > 1000 || !(chat.listenSeconds >= 0) ||
            chat.listenSeconds > 3600)
            return Usage("chat needs a --channel, --repeat from 1 to 1000 and --listen from 0 to 3600 seconds", options);
        return rl::bot::RunChatCommand(chat);
    }
    // A "play" command (a bot that races) joins these once the online race exists.
    return Usage("unknown command " + command, options);
}
