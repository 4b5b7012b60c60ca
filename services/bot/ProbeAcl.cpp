// acl: what a player may not do is refused, counted and never delivered: an opponent writing a
// master key, a start from the opponent, a second start, a stream or call for someone else's
// object, a template outside the list, a forged sender, a stolen identity; a kick from the
// opponent or mid-race, and an opponent that ignores the master's kick.
#include <algorithm>
#include <random>

#include "BotChatter.h"
#include "BotPlayer.h"
#include "ChatRun.h"
#include "Crowd.h"
#include "Probe.h"
#include "platform/net/IdentityToken.h"

namespace rl::bot {
namespace {

// A template the server accepts when the master creates it. It is used again further down with an
// id from the master's range, so there only the id can be the reason for the refusal.
constexpr const char* kRider = "Game Play Object/Network Player Object";

// Both the request name and the cause must match, and the pair may stand anywhere in the list.
// Other refusals neither help nor hurt, so a check can name the one it expects even when earlier
// steps left theirs behind.
bool Refused(const BotPlayer& p, const std::string& request, const std::string& cause) {
    return std::any_of(p.refusals.begin(), p.refusals.end(),
                       [&](const auto& r) { return r.first == request && r.second == cause; });
}

int CallsNamed(const BotPlayer& p, const std::string& method) {
    return int(std::count_if(p.calls.begin(), p.calls.end(), [&](const ReceivedCall& c) { return c.method == method; }));
}

// Looks at the key only, not at the value or who wrote it. An accepted write comes back to its
// writer too, so the log of either player can show a delivery.
bool SawKey(const BotPlayer& p, const std::string& key) {
    return std::any_of(p.propertyLog.begin(), p.propertyLog.end(), [&](const auto& e) { return e.first == key; });
}

std::string RefusalText(const BotPlayer& p) {
    std::string out;
    for (const auto& [request, cause] : p.refusals) out += request + ":" + cause + " ";
    return out;
}

constexpr const char* kKick = "ReceiveKickSignal";

// Run while the round the acl checks started is still racing.
void ProbeKick(const ProbeOptions& options, BotPlayer& master, BotPlayer& opponent, const std::string& room,
               ProbeReport& report) {
    // Zero or negative seconds mean the default of 5. This is a ceiling for each single wait, not
    // for the whole probe.
    const double wait = options.seconds > 0 ? options.seconds : 5.0;
    const double quiet = 0.3;
    const std::vector<BotPlayer*> both{&master, &opponent};
    // A kick that must be refused: answered so, and nothing reaches the other player.
    const auto refusedKick = [&](BotPlayer& sender, BotPlayer& other, const std::string& what) {
        // Both logs start empty, otherwise a refusal left from an earlier step would end the wait
        // below at once and could even pass the check.
        master.ForgetReceived();
        opponent.ForgetReceived();
        sender.client().RPC(BotPlayer::kProbeView, kKick, RpcTarget::Others);
        RunUntil(both, [&] { return !sender.refusals.empty(); }, wait);
        // The refusal reaching the sender says nothing about the other connection, so both keep
        // running a little longer to let a wrongly relayed kick show up.
        RunFor(both, quiet);
        report.Check(what + ": refused", Refused(sender, "CallRpc", "NotAllowed"), RefusalText(sender));
        // Two things are ruled out: the call arriving, and the other player seeing somebody leave
        // the room.
        report.Check(what + ": not delivered", CallsNamed(other, kKick) == 0 && other.left.empty());
    };
    refusedKick(master, opponent, "a kick during the race");
    // The master back on the room screen ends the race.
    master.client().SetCustomProperties({{"Master_NetworkPackageData", std::string("{}")}, {"InRoom_IsOcReady", false}});
    // Once the opponent sees the key, the server has handled the master's write. Both forbidden
    // kicks are refused with the same NotAllowed, so the race has to be over first for the next
    // refusal to be about the sender.
    RunUntil(both, [&] { return SawKey(opponent, "Master_NetworkPackageData"); }, wait);
    refusedKick(opponent, master, "a kick from the opponent");
    master.ForgetReceived();
    opponent.ForgetReceived();

    // The opponent hears the master's kick and, unlike the game, stays.
    master.client().RPC(BotPlayer::kProbeView, kKick, RpcTarget::Others);
    // The target is Others, so the master must not hear its own kick, while the opponent hears it
    // exactly once.
    report.Check("the master's kick reaches the opponent",
                 RunUntil(both, [&] { return CallsNamed(opponent, kKick) == 1; }, wait) && CallsNamed(master, kKick) == 0);
    // The removal must show on both sides: the opponent learns it is out and the master sees one
    // player leave. It gets three seconds more than other waits, 8 with the default, because the
    // opponent does nothing to leave. The connection itself has to survive, as the rejoin below
    // uses it.
    report.Check("an opponent that ignores the kick is removed",
                 RunUntil(both, [&] { return opponent.leftRoom && master.left.size() == 1; }, wait + 3) &&
                     !opponent.disconnected);
    // None stands for "no failure yet", so it is set again before the attempt. If the server let
    // the player back in, the value would stay None, the wait would run out and the check would
    // fail.
    opponent.joinFailed = RoomErrorCode::None;
    opponent.client().JoinRoom(room);
    report.Check("the kicked player's rejoin: refused",
                 RunUntil(both, [&] { return opponent.joinFailed != RoomErrorCode::None; }, wait) &&
                     opponent.joinFailed == RoomErrorCode::Kicked,
                 RoomErrorText(opponent.joinFailed));
}

}  // namespace

// Runs one room through its life, and each step relies on the state the previous one left: not
// ready, ready, racing, then kicked. A step sends the forbidden request, waits for the refusal,
// keeps listening for a short while, then checks both logs. It returns early only where the later
// steps would have nothing to work on.
void ProbeAcl(const ProbeOptions& options, ProbeReport& report) {
    const double wait = options.seconds > 0 ? options.seconds : 5.0;
    const double quiet = 0.3;  // how long "nothing arrives" is watched
    BotPlayer master(options.server, "Master"), opponent(options.server, "Opponent");
    const std::vector<BotPlayer*> both{&master, &opponent};
    master.Connect();
    opponent.Connect();
    if (!report.Check("both connect", RunUntil(both, [&] { return master.connected && opponent.connected; }, wait)))
        return;
    std::random_device rd;
    // The random number keeps repeated runs on one server from meeting in the same room. It also
    // marks the forged chat message further down.
    const std::string room = "acl-" + std::to_string(rd());
    master.client().CreateRoom(room, RoomOptions{2, false, true});
    // The result is not looked at here: if the room was not created, the opponent cannot join it
    // and the next check reports that.
    RunUntil(both, [&] { return master.joined; }, wait);
    opponent.client().JoinRoom(room);
    if (!report.Check("both in one room", RunUntil(both, [&] { return opponent.joined && !master.entered.empty(); }, wait)))
        return;
    master.client().SetCustomProperties({{"Master_NetworkPackageData", std::string("{}")},
                                         {"InRoom_IsOcReady", false},
                                         {"InGame_IsOcReady", false},
                                         {"TrackIndex", int32_t(0)},
                                         {"DaytimeValue", int32_t(1)},
                                         {"DistanceIndex", int32_t(1)},
                                         {"Bets", int32_t(0)}});
    report.Check("the master's own keys are accepted",
                 RunUntil(both, [&] { return SawKey(opponent, "Bets") && SawKey(master, "Bets"); }, wait),
                 RefusalText(master));
    // Both players have just logged "Bets" from the accepted write. Without this the "not
    // delivered" check below would find that old entry and fail.
    master.ForgetReceived();
    opponent.ForgetReceived();

    // An opponent writing a master key.
    opponent.client().SetCustomProperties({{"Bets", int32_t(100)}});
    RunUntil(both, [&] { return !opponent.refusals.empty(); }, wait);
    RunFor(both, quiet);
    report.Check("opponent writing a master key: refused", Refused(opponent, "SetProperties", "NotAllowed"),
                 RefusalText(opponent));
    report.Check("opponent writing a master key: not delivered", !SawKey(master, "Bets") && !SawKey(opponent, "Bets"));

    // A start from the opponent, a start before the opponent is ready, then a second start.
    opponent.client().RPC(BotPlayer::kProbeView, "ReceiveStartMatchSignal", RpcTarget::AllViaServer);
    // Comes while InRoom_IsOcReady is still false from the master's first write, so the right
    // sender is refused for the state of the room and not for who it is.
    master.client().RPC(BotPlayer::kProbeView, "ReceiveStartMatchSignal", RpcTarget::AllViaServer);
    RunUntil(both, [&] { return !opponent.refusals.empty() && !master.refusals.empty(); }, wait);
    RunFor(both, quiet);
    // The opponent's refused property write is still in its list; asking for "CallRpc" keeps it
    // from counting here.
    report.Check("a start from the opponent: refused", Refused(opponent, "CallRpc", "NotAllowed"), RefusalText(opponent));
    report.Check("a start before the opponent is ready: refused", Refused(master, "CallRpc", "NotReady"),
                 RefusalText(master));
    report.Check("refused starts: not delivered",
                 CallsNamed(master, "ReceiveStartMatchSignal") + CallsNamed(opponent, "ReceiveStartMatchSignal") == 0);
    opponent.client().SetCustomProperties({{"InRoom_IsOcReady", true}});
    // The two players use separate connections, so nothing orders the ready flag before the
    // master's start. Seeing the flag arrive at the master proves the server has it; a start sent
    // earlier could still be answered NotReady.
    RunUntil(both, [&] { return SawKey(master, "InRoom_IsOcReady"); }, wait);
    master.ForgetReceived();
    opponent.ForgetReceived();
    master.client().RPC(BotPlayer::kProbeView, "ReceiveStartMatchSignal", RpcTarget::AllViaServer);
    report.Check("the master's start reaches both", RunUntil(both, [&] {
        return CallsNamed(master, "ReceiveStartMatchSignal") == 1 && CallsNamed(opponent, "ReceiveStartMatchSignal") == 1;
    }, wait));
    master.client().RPC(BotPlayer::kProbeView, "ReceiveStartMatchSignal", RpcTarget::AllViaServer);
    RunUntil(both, [&] { return !master.refusals.empty(); }, wait);
    RunFor(both, quiet);
    report.Check("a second start: refused", Refused(master, "CallRpc", "AlreadyDone"), RefusalText(master));
    // Nothing was forgotten since the first start, so one call each is that first one, and a count
    // of two would mean the second got through.
    report.Check("a second start: not delivered",
                 CallsNamed(master, "ReceiveStartMatchSignal") == 1 && CallsNamed(opponent, "ReceiveStartMatchSignal") == 1);

    // Someone else's object: its stream and its calls.
    const auto riderOfMaster = master.client().Instantiate(kRider, Vec3(0.f), Quat(1, 0, 0, 0));
    RunUntil(both, [&] { return !opponent.objectsCreated.empty(); }, wait);
    // Everything below reads the rider's view id through this pointer, so a missing rider ends the
    // probe here.
    if (!report.Check("the master's rider appears for the opponent", riderOfMaster && !opponent.objectsCreated.empty()))
        return;
    master.ForgetReceived();
    opponent.ForgetReceived();
    // Only the change matters, since earlier traffic may already have raised the count. It covers
    // messages that reach the master's client but are dropped there and so never appear in its
    // logs.
    const int masterDropsBefore = master.client().droppedCount();
    // Sent as raw messages carrying the master's view id. Only the call is expected to be answered
    // with a refusal; for the stream and the transform the check is that nothing reaches the
    // master.
    opponent.SendRaw(proto::StreamState{riderOfMaster->viewId, RiderState(1.f, 0.5f)});
    opponent.SendRaw(proto::SyncTransform{riderOfMaster->viewId, ToPose(Vec3(0, 0, 99), Quat(1, 0, 0, 0))});
    opponent.SendRaw(proto::CallRpc{riderOfMaster->viewId, "ReceiveFalldownRPC", proto::RpcTarget::Others, {}});
    RunUntil(both, [&] { return !opponent.refusals.empty(); }, wait);
    RunFor(both, quiet);
    report.Check("a call for someone else's object: refused", Refused(opponent, "CallRpc", "NotOwner"),
                 RefusalText(opponent));
    report.Check("someone else's object: nothing delivered", master.calls.empty() && master.streams.empty() &&
                                                                 master.client().droppedCount() == masterDropsBefore);

    // A template outside the list, in the opponent's own id range.
    const int32_t ownId = opponent.client().localActorNumber() * RoomClient::kViewIdsPerActor + 900;
    opponent.SendRaw(proto::Instantiate{ownId, "Game Play Object/AI Object", ToPose(Vec3(0.f), Quat(1, 0, 0, 0)), 0});
    opponent.SendRaw(proto::Instantiate{riderOfMaster->viewId + 1, kRider, ToPose(Vec3(0.f), Quat(1, 0, 0, 0)), 0});
    // Three because the refused call from the step above is still in the list and the two requests
    // here add one each.
    RunUntil(both, [&] { return opponent.refusals.size() >= 3; }, wait);
    RunFor(both, quiet);
    report.Check("a template outside the list: refused", Refused(opponent, "Instantiate", "UnknownTemplate"),
                 RefusalText(opponent));
    report.Check("an object in someone else's id range: refused", Refused(opponent, "Instantiate", "NotOwner"),
                 RefusalText(opponent));
    report.Check("refused objects: not delivered", master.objectsCreated.size() == 1);  // its own rider only

    // A forged sender in a chat message is replaced by the real one.
    BotChatter honest(options.server, "listener"), forger(options.server, "forger");
    std::vector<BotChatter*> chat{&honest, &forger};
    honest.Connect();
    forger.Connect();
    ChatUntil(chat, [&] { return honest.connected && forger.connected; }, wait);
    honest.client().Subscribe("WORLD");
    forger.client().Subscribe("WORLD");
    ChatUntil(chat, [&] { return honest.subscriptions.size() == 1 && forger.subscriptions.size() == 1; }, wait);
    // Subscribing can bring older messages of the channel; they get a moment to arrive and are
    // then cleared away.
    ChatFor(chat, 0.1);
    honest.received.clear();
    const std::string forged = "{\"nationIndex\":0,\"AuthValues\":\"" + honest.userId() +
                               "\",\"playerName\":\"x\",\"messengerText\":\"forged " + room + "\"}";
    forger.client().PublishMessage("WORLD", forged);
    ChatUntil(chat, [&] {
        return std::any_of(honest.received.begin(), honest.received.end(),
                           [&](const ChatReceived& r) { return r.text.find("forged " + room) != std::string::npos; });
    }, wait);
    const auto got = std::find_if(honest.received.begin(), honest.received.end(),
                                  [&](const ChatReceived& r) { return r.text.find("forged " + room) != std::string::npos; });
    // The sender must be the forger, the identity inside the text must be rewritten to the
    // forger's, and the claimed one must be gone from the whole text. The first test also guards
    // the rest when nothing arrived.
    report.Check("a forged chat sender is replaced by the real one",
                 got != honest.received.end() && got->sender == forger.userId() &&
                     got->text.find("\"AuthValues\":\"" + forger.userId() + "\"") != std::string::npos &&
                     got->text.find(honest.userId()) == std::string::npos,
                 got != honest.received.end() ? got->text : "nothing arrived");

    // Another install claiming a bound identity is refused.
    BotPlayer thief(options.server, "thief");
    RoomServiceSettingsSO settings;
    if (auto asset = RoomServiceSettingsSO::GetLocalFile()) settings = *asset;
    // Claims the user id of the master, who is still connected, but with a freshly generated
    // token.
    thief.client().ConnectTo(options.server, settings, master.userId(), IdentityToken::Generate());
    std::vector<BotPlayer*> thiefOnly{&thief};
    // Ends on either outcome, so a claim that is wrongly accepted fails the check at once instead
    // of using up the wait.
    RunUntil(thiefOnly, [&] { return thief.disconnected || thief.connected; }, wait);
    report.Check("a stolen identity is refused", thief.disconnected && thief.disconnectCause == DisconnectCause::IdentityTaken,
                 DisconnectCauseName(thief.disconnectCause));
    report.Check("the honest players were not cut off", master.client().InRoom() && opponent.client().InRoom());

    // Has to come last, because it needs the race started above and takes the opponent out of the
    // room.
    ProbeKick(options, master, opponent, room, report);

    for (BotPlayer* p : both) p->client().Disconnect();
    RunFor(both, 0.1);
    honest.client().Disconnect();
    forger.client().Disconnect();
}

}  // namespace rl::bot
