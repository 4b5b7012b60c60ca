// abuse: many abusive clients (garbage datagrams, garbage and oversize messages, floods,
// connect storms, spoofing) beside an honest pair doing round trips. The server must stay up,
// the pair must finish, nothing spoofed may reach it, and the abusers must be cut off.
#include <algorithm>
#include <memory>
#include <random>

#include "BotPlayer.h"
#include "Crowd.h"
#include "Pacer.h"
#include "Probe.h"
#include "RawPeer.h"
#include "platform/net/IdentityToken.h"
#include "protocol/Codec.h"

namespace rl::bot {
namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kRider = "Game Play Object/Network Player Object";

enum class Abuse { Garbage, GarbageMessages, Oversize, Flood, ConnectStorm, Spoof };
constexpr int kAbuseKinds = 6;
const char* AbuseName(Abuse a) {
    switch (a) {
        case Abuse::Garbage: return "garbage datagrams";
        case Abuse::GarbageMessages: return "garbage messages";
        case Abuse::Oversize: return "oversize messages";
        case Abuse::Flood: return "floods";
        case Abuse::ConnectStorm: return "connect storms";
        case Abuse::Spoof: return "spoofing";
    }
    return "?";
}

// One abusive client: a few steps of nastiness, spread over the run.
struct Abuser {
    Abuse kind;
    std::string address;
    std::unique_ptr<RawPeer> peer;
    std::vector<std::unique_ptr<RawPeer>> storm;
    std::unique_ptr<GarbageSender> garbage;
    int step = 0;
    bool saidHello = false;
    bool stealsIdentity = false;
};

std::vector<uint8_t> RandomBytes(std::mt19937& rng, std::size_t n) {
    std::vector<uint8_t> out(n);
    for (auto& b : out) b = uint8_t(rng());
    return out;
}

proto::Hello HelloFor(const std::string& userId) {
    proto::Hello h;
    h.applicationId = "revline";
    h.applicationVersion = "1.0";
    h.region = "local";
    h.userId = userId;
    h.token = IdentityToken::Generate();
    return h;
}

}  // namespace

void ProbeAbuse(const ProbeOptions& options, ProbeReport& report) {
    const double wait = options.seconds > 0 ? options.seconds : 10.0;
    const int abuserCount = options.clients > 0 ? options.clients : 200;
    const int roundTrips = options.roundTrips > 0 ? options.roundTrips : 10000;
    std::mt19937 rng(std::random_device{}());

    // The honest pair, on 127.0.0.1, in a room with a rider each.
    BotPlayer master(options.server, "honest-master", "127.0.0.1"), opponent(options.server, "honest-opponent", "127.0.0.1");
    master.keepStreams = opponent.keepStreams = false;
    const std::vector<BotPlayer*> pair{&master, &opponent};
    master.Connect();
    opponent.Connect();
    if (!report.Check("the honest pair connects", RunUntil(pair, [&] { return master.connected && opponent.connected; }, wait)))
        return;
    const std::string room = "abuse-" + std::to_string(rng());
    master.client().CreateRoom(room, RoomOptions{2, false, true});
    RunUntil(pair, [&] { return master.joined; }, wait);
    opponent.client().JoinRoom(room);
    RunUntil(pair, [&] { return opponent.joined; }, wait);
    const auto masterRider = master.client().Instantiate(kRider, Vec3(0.f), Quat(1, 0, 0, 0));
    const auto opponentRider = opponent.client().Instantiate(kRider, Vec3(0.f), Quat(1, 0, 0, 0));
    if (!report.Check("the honest pair shares a room with a rider each",
                      masterRider && opponentRider && RunUntil(pair, [&] {
                          return master.objectsCreated.size() == 2 && opponent.objectsCreated.size() == 2;
                      }, wait)))
        return;

    // Round trips over the riders' streams: the master sends n in its journey, the opponent
    // sends back the latest it saw, and the next one goes when the echo arrives.
    int done = 0, spoofed = 0;
    float echo = -1.f;
    master.onStream = [&](const StreamValues& v) {
        const float* j = v.size() == 8 ? std::get_if<float>(&v[7]) : nullptr;
        if (!j || *j > float(done)) ++spoofed;  // an echo of something never sent
        else if (*j == float(done)) ++done;
    };
    opponent.onStream = [&](const StreamValues& v) {
        const float* j = v.size() == 8 ? std::get_if<float>(&v[7]) : nullptr;
        if (!j || *j < 0.f || *j > float(roundTrips)) ++spoofed;
        else echo = *j;
    };
    Pacer masterStreams(180, 20), opponentStreams(180, 20);
    float lastSent = -1.f, lastEchoed = -2.f;
    auto lastSentAt = Clock::now(), lastEchoAt = Clock::now();
    auto honestStep = [&] {
        const auto now = Clock::now();
        if (done < roundTrips && (float(done) != lastSent || now - lastSentAt > std::chrono::milliseconds(15)) &&
            masterStreams.TryTake()) {
            master.client().WriteStream(masterRider->viewId, RiderState(0.f, float(done)));
            lastSent = float(done);
            lastSentAt = now;
        }
        if (echo >= 0.f && (echo != lastEchoed || now - lastEchoAt > std::chrono::milliseconds(15)) &&
            opponentStreams.TryTake()) {
            opponent.client().WriteStream(opponentRider->viewId, RiderState(0.f, echo));
            lastEchoed = echo;
            lastEchoAt = now;
        }
        master.client().Flush();
        opponent.client().Flush();
    };

    // The abusers, each from a loopback address of its own (storms share one).
    std::vector<Abuser> abusers;
    for (int i = 0; i < abuserCount; ++i) {
        Abuser a{static_cast<Abuse>(i % kAbuseKinds), CrowdAddress(i * kClientsPerAddress / 4), {}, {}, {}};
        a.stealsIdentity = (i / kAbuseKinds) % 2 == 0;
        if (a.kind == Abuse::Garbage) a.garbage = std::make_unique<GarbageSender>(options.server, a.address);
        else if (a.kind != Abuse::ConnectStorm) a.peer = std::make_unique<RawPeer>(options.server, a.address);
        abusers.push_back(std::move(a));
    }
    const std::string stormAddress = "127.0.0.253";
    // The storm abusers open one wave between them, bigger than the burst a whole carrier
    // address may reconnect with, so the address's limit has to cut it.
    constexpr int kStormWave = 160;
    const auto storms = std::count_if(abusers.begin(), abusers.end(), [](const Abuser& a) { return a.kind == Abuse::ConnectStorm; });
    const int stormShare = storms > 0 ? int((kStormWave + storms - 1) / storms) : 0;
    auto abuseStep = [&] {
        for (Abuser& a : abusers) {
            if (a.peer) a.peer->Service();
            for (auto& s : a.storm) s->Service();
            if (a.step >= 200) continue;
            switch (a.kind) {
                case Abuse::Garbage:
                    a.garbage->Send(RandomBytes(rng, 1 + rng() % 1400));
                    ++a.step;
                    break;
                case Abuse::GarbageMessages:
                    if (!a.peer->connected) break;
                    a.peer->SendBytes(RandomBytes(rng, 1 + rng() % 300));
                    ++a.step;
                    break;
                case Abuse::Oversize:
                    if (!a.peer->connected) break;
                    if (!a.saidHello) a.peer->Send(HelloFor("oversize-" + std::to_string(rng())));
                    a.saidHello = true;
                    a.peer->SendBytes(std::vector<uint8_t>(proto::kMaxMessageBytes * 4, uint8_t(proto::Kind::ChatPublish)));
                    ++a.step;
                    break;
                case Abuse::Flood:
                    if (!a.peer->connected) break;
                    if (!a.saidHello) a.peer->Send(HelloFor("flood-" + std::to_string(rng())));
                    a.saidHello = true;
                    for (int k = 0; k < 10; ++k) a.peer->Send(proto::JoinLobby{});
                    a.step += 10;
                    break;
                case Abuse::ConnectStorm:
                    // A wave of connections at once from one shared address, none of which
                    // ever says Hello; later they vanish without a word.
                    if (a.step == 0)
                        for (int k = 0; k < stormShare; ++k)
                            a.storm.push_back(std::make_unique<RawPeer>(options.server, stormAddress));
                    if (a.step == 150)
                        for (auto& peer : a.storm)
                            if (!peer->ended) peer->Drop();
                    ++a.step;
                    break;
                case Abuse::Spoof:
                    if (!a.peer->connected) break;
                    // Half of them claim an honest player's identity, the others come as
                    // themselves and then try to speak for the honest players.
                    if (!a.saidHello) a.peer->Send(HelloFor(a.stealsIdentity ? master.userId() : "spoof-" + std::to_string(rng())));
                    a.saidHello = true;
                    a.peer->Send(proto::ChatPublish{"WORLD", "{\"AuthValues\":\"" + master.userId() + "\"}"});
                    // Kinds only a server sends, naming the honest players as senders.
                    a.peer->Send(proto::RpcCalled{1, BotPlayer::kProbeView, "ReceiveStartMatchSignal",
                                                  proto::RpcTarget::AllViaServer, {}});
                    a.peer->Send(proto::StreamUpdate{1, masterRider->viewId, RiderState(0.f, -5.f)});
                    a.peer->Send(proto::JoinRoom{room});
                    ++a.step;
                    break;
            }
        }
    };

    const auto begin = Clock::now();
    const double limit = wait + roundTrips / 50.0;
    const bool finished = RunUntil(pair, [&] {
        honestStep();
        abuseStep();
        return done >= roundTrips;
    }, limit);
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    // Give the server the time to finish cutting off whoever is left.
    RunUntil(pair, [&] {
        abuseStep();
        return std::all_of(abusers.begin(), abusers.end(), [](const Abuser& a) {
            return !a.peer || a.peer->ended || a.kind == Abuse::ConnectStorm;
        });
    }, wait);

    report.Check("the honest pair finishes its round trips", finished,
                 std::to_string(done) + " of " + std::to_string(roundTrips));
    report.Check("the honest pair is never cut off", !master.disconnected && !opponent.disconnected &&
                                                         master.client().InRoom() && opponent.client().InRoom());
    report.Check("nothing spoofed reaches the honest pair",
                 spoofed == 0 && master.calls.empty() && opponent.calls.empty() && master.client().droppedCount() == 0 &&
                     opponent.client().droppedCount() == 0 && master.entered.size() == 1,
                 std::to_string(spoofed) + " spoofed streams, " + std::to_string(master.calls.size() + opponent.calls.size()) +
                     " calls, " + std::to_string(master.client().droppedCount() + opponent.client().droppedCount()) +
                     " bad reports");
    for (Abuse kind : {Abuse::GarbageMessages, Abuse::Oversize, Abuse::Flood, Abuse::Spoof}) {
        int total = 0, cut = 0;
        std::string causes;
        for (const Abuser& a : abusers) {
            if (a.kind != kind) continue;
            ++total;
            if (a.peer && a.peer->ended) ++cut;
            else if (causes.size() < 60) causes += "still connected; ";
        }
        if (total) report.Check(std::string(AbuseName(kind)) + ": every abuser cut off", cut == total,
                                std::to_string(cut) + " of " + std::to_string(total));
    }
    // A connection the storm never finishes is let go by the server in time; what counts is
    // that the storm's address is limited and the server keeps serving everyone else.
    int refusedByAddress = 0;
    for (const Abuser& a : abusers)
        for (const auto& s : a.storm)
            if (s->ended && s->goodbye == proto::Cause::AddressLimit) ++refusedByAddress;
    if (abuserCount >= kAbuseKinds * 5)
        report.Check("connect storms: the storm's address is limited", refusedByAddress > 0,
                     std::to_string(refusedByAddress) + " refused");

    BotPlayer late(options.server, "after-the-storm", "127.0.0.1");
    late.Connect();
    std::vector<BotPlayer*> lateOnly{&late};
    report.Check("the server still serves a newcomer", RunUntil(lateOnly, [&] { return late.connected; }, wait));
    report.Metric("abusers", abuserCount);
    report.Metric("roundTrips", done);
    report.Metric("seconds", seconds);
    report.Metric("roundTripsPerSecond", seconds > 0 ? done / seconds : 0.0);

    late.client().Disconnect();
    for (BotPlayer* p : pair) p->client().Disconnect();
    RunFor(pair, 0.1);
}

}  // namespace rl::bot
