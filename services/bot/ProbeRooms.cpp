// rooms: listing, friend rooms, full rooms, taken names, leaving, and the players-online count.
#include <algorithm>
#include <random>

#include "BotPlayer.h"
#include "Probe.h"
#include "online/RoomItem.h"

namespace rl::bot {
namespace {

std::string RunTag() {
    std::random_device rd;
    return std::to_string(rd() % 900000 + 100000);
}

bool Listed(const BotPlayer& p, const std::string& name) {
    for (const RoomInfo& r : p.roomList)
        if (r.name == name) return true;
    return false;
}

}  // namespace

void ProbeRooms(const ProbeOptions& options, ProbeReport& report) {
    const double wait = options.seconds > 0 ? options.seconds : 5.0;
    BotPlayer browser(options.server, "Browser"), host(options.server, "Host"), friendHost(options.server, "Friend"),
        late(options.server, "Late");
    const std::vector<BotPlayer*> all{&browser, &host, &friendHost, &late};

    if (!report.Check("browser connects", browser.Connect() && RunUntil(all, [&] { return browser.connected; }, wait)))
        return;
    // Others may be on the server already; what we add must show exactly.
    RunUntil(all, [&] { return browser.client().CountOfPlayers() >= 1; }, wait);
    const int before = browser.client().CountOfPlayers() - 1;
    for (BotPlayer* p : {&host, &friendHost, &late}) p->Connect();
    if (!report.Check("all four connect", RunUntil(all, [&] {
            return host.connected && friendHost.connected && late.connected;
        }, wait)))
        return;
    // Counts reach clients outside rooms when they change, every couple of seconds at most.
    const bool counted = RunUntil(all, [&] { return browser.client().CountOfPlayers() == before + 4; }, wait);
    report.Check("players online counts the four of us", counted,
                 "saw " + std::to_string(browser.client().CountOfPlayers()) + ", expected " + std::to_string(before + 4));

    // A public room is named by its creator's descriptor and listed with one player.
    RoomItem item;
    item.Nt = 3;
    item.Na = "Host \"" + RunTag() + "\\";
    item.xeInd = 2;
    const std::string publicName = item.ToJson();
    browser.client().JoinLobby();
    report.Check("lobby joined", RunUntil(all, [&] { return browser.inLobby; }, wait));
    host.client().CreateRoom(publicName, RoomOptions{2, true, true});
    report.Check("public room created", RunUntil(all, [&] { return host.created && host.joined; }, wait));
    const bool listed = RunUntil(all, [&] {
        for (const RoomInfo& r : browser.roomList)
            if (r.name == publicName && r.playerCount == 1 && r.maxPlayers == 2) return true;
        return false;
    }, wait);
    report.Check("public room listed with one player", listed);
    if (listed) {
        const auto parsed = RoomItem::FromJson(publicName);
        report.Check("listed name reads back as its descriptor", parsed && *parsed == item);
    }

    // A friend room is never listed, but its id joins it.
    const std::string friendId = RunTag();
    friendHost.client().CreateRoom(friendId, RoomOptions{2, false, true});
    report.Check("friend room created", RunUntil(all, [&] { return friendHost.joined; }, wait));
    // Lists are snapshots sent as rooms change (and throttled); give a few the time to come.
    const int updatesBefore = browser.roomListUpdates;
    RunUntil(all, [&] { return browser.roomListUpdates > updatesBefore; }, std::min(wait, 1.5));
    RunFor(all, 0.3);
    report.Check("friend room never listed", !Listed(browser, friendId) && Listed(browser, publicName));
    browser.client().JoinRoom(friendId);
    report.Check("friend room joins by its id", RunUntil(all, [&] { return browser.joined; }, wait));
    report.Check("its host sees the player enter", RunUntil(all, [&] { return !friendHost.entered.empty(); }, wait));

    // A third player finds it full; a taken name cannot be created; an unknown one not joined.
    late.client().JoinRoom(friendId);
    report.Check("a third player is told the room is full",
                 RunUntil(all, [&] { return late.joinFailed != RoomErrorCode::None; }, wait) &&
                     late.joinFailed == RoomErrorCode::Full,
                 RoomErrorText(late.joinFailed));
    late.client().CreateRoom(publicName, RoomOptions{2, true, true});
    report.Check("a taken name fails to create",
                 RunUntil(all, [&] { return late.createFailed != RoomErrorCode::None; }, wait) &&
                     late.createFailed == RoomErrorCode::NameTaken,
                 RoomErrorText(late.createFailed));
    late.joinFailed = RoomErrorCode::None;
    late.client().JoinRoom("no such room " + RunTag());
    report.Check("an unknown name fails to join",
                 RunUntil(all, [&] { return late.joinFailed != RoomErrorCode::None; }, wait) &&
                     late.joinFailed == RoomErrorCode::NotFound,
                 RoomErrorText(late.joinFailed));

    // Leaving: the leaver is told it left, the one who stays that a player left.
    const int32_t leaver = browser.client().localActorNumber();
    browser.client().LeaveRoom();
    report.Check("the leaver gets left-room", RunUntil(all, [&] { return browser.leftRoom; }, wait));
    report.Check("the other gets player-left", RunUntil(all, [&] {
        return friendHost.left.size() == 1 && friendHost.left[0] == leaver;
    }, wait));
    report.Check("the one who stays is master", friendHost.client().IsMasterClient());

    for (BotPlayer* p : all) p->client().Disconnect();
    RunFor(all, 0.1);
}

}  // namespace rl::bot
