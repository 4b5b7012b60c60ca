/*
 * Load-tests a server with two clients per room: it connects them, pairs them, gives each a rider,
 * then streams rider states at a fixed rate and measures what arrives and how late. Clients 2r and
 * 2r+1 share room r throughout. The steps depend on each other: joining needs the room to exist
 * and streaming needs a view id, so a failed connect or pairing check ends the run. The send time
 * travels inside the stream, which works because sender and receiver read the same clock in one
 * process.
 */
#include "Crowd.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <unordered_map>

#include "BotPlayer.h"

namespace rl::bot {
namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kRider = "Game Play Object/Network Player Object";

double Micros() { return std::chrono::duration<double, std::micro>(Clock::now().time_since_epoch()).count(); }
// Exact in a float: a 10-second window of microseconds fits in its 24 bits.
constexpr double kWindow = 1e7;

// Takes a copy, so sorting leaves the caller's samples in order. The rank is rounded to the
// nearest sample: with 5 values, p = 0.5 gives index 2 and p = 0.99 gives index 4. No samples
// gives 0.
double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const std::size_t i = std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

}  // namespace

// Receivers read these by position and expect 8 values: RunCrowd takes the send time from index 2,
// and the abuse probe takes the journey from index 7. Change the order or the count together with
// them.
StreamValues RiderState(float sentMicros, float journey) {
    return {true, true, sentMicros, false, 0.6f, 120.f, 1.f, journey};
}

std::string CrowdAddress(int clientIndex) {
    return "127.0.0." + std::to_string(2 + std::min(clientIndex / kClientsPerAddress, 250));
}

void RunCrowd(const CrowdOptions& options, ProbeReport& report) {
    const int clients = options.rooms * 2;
    std::vector<std::unique_ptr<BotPlayer>> players;
    std::vector<BotPlayer*> all;
    for (int i = 0; i < clients; ++i) {
        players.push_back(std::make_unique<BotPlayer>(options.server, "crowd", CrowdAddress(i)));
        players.back()->keepStreams = false;
        all.push_back(players.back().get());
    }
    // One more second per 200 clients: 400 clients get 12 s for each setup step.
    const double setupWait = 10.0 + clients / 200.0;

    // Connect in steps, so that no address goes over the server's connect rate.
    int started = 0;
    const bool connected = RunUntil(all, [&] {
        // This condition also does the work: each pass starts up to 40 more clients, and the wait
        // can end only once the last one has been started.
        for (int burst = 0; burst < 40 && started < clients; ++burst) players[started++]->Connect();
        return started == clients && std::all_of(all.begin(), all.end(), [](BotPlayer* p) { return p->connected; });
    }, setupWait);
    const int connectedCount = int(std::count_if(all.begin(), all.end(), [](BotPlayer* p) { return p->connected; }));
    if (!report.Check("every client connects", connected, std::to_string(connectedCount) + " of " + std::to_string(clients)))
        return;

    std::random_device rd;
    // A random tag keeps the room names of one run apart from those of another on the same server.
    const std::string tag = std::to_string(rd());
    for (int r = 0; r < options.rooms; ++r)
        players[2 * r]->client().CreateRoom("crowd-" + tag + "-" + std::to_string(r), RoomOptions{2, false, true});
    // A timeout is not reported here; a creator that is still not in its room fails the pairing
    // check below.
    RunUntil(all, [&] {
        for (int r = 0; r < options.rooms; ++r)
            if (!players[2 * r]->joined) return false;
        return true;
    }, setupWait);
    for (int r = 0; r < options.rooms; ++r)
        players[2 * r + 1]->client().JoinRoom("crowd-" + tag + "-" + std::to_string(r));
    const bool paired = RunUntil(all, [&] {
        return std::all_of(all.begin(), all.end(), [](BotPlayer* p) { return p->joined; });
    }, setupWait);
    if (!report.Check("every pair shares a room", paired)) return;

    // 0 marks a client whose rider was not created; the send loop skips it.
    std::vector<int32_t> views(clients, 0);
    for (int i = 0; i < clients; ++i)
        if (auto object = players[i]->client().Instantiate(kRider, Vec3(0.f), Quat(1, 0, 0, 0))) views[i] = object->viewId;
    RunUntil(all, [&] {
        // Two objects: the client's own rider and its opponent's.
        return std::all_of(all.begin(), all.end(), [](BotPlayer* p) { return p->objectsCreated.size() >= 2; });
    }, setupWait);

    // Streams: every client at the rate; the receiver measures how long each took to arrive.
    std::vector<double> relayMs, roundTripMs;
    relayMs.reserve(std::size_t(clients * options.hz * options.seconds) + 16);
    for (BotPlayer* p : all)
        p->onStream = [&relayMs](const StreamValues& v) {
            const float* sent = v.size() == 8 ? std::get_if<float>(&v[2]) : nullptr;
            if (!sent) return;
            double delay = std::fmod(Micros(), kWindow) - double(*sent);
            // The window wrapped between sending and arrival: sent at 9,999,000 and received at
            // 1,500 gives -9,997,500, which becomes 2,500 microseconds, or 2.5 ms. This holds for
            // delays below 10 seconds.
            if (delay < 0) delay += kWindow;
            relayMs.push_back(delay / 1000.0);
        };
    std::vector<std::unordered_map<uint32_t, double>> pingsOut(clients);
    std::vector<std::size_t> pongsSeen(clients, 0);
    // One counter for the whole crowd, so a ping id is not reused by another client.
    uint32_t nextPing = 1;
    const double interval = 1.0 / options.hz;
    std::vector<double> nextSend(clients, 0.0), nextPingAt(clients, 0.0);
    // Counts from zero here, so streams heard during setup don't enter the delivery ratio.
    for (BotPlayer* p : all) p->streamCount = 0;
    const auto begin = Clock::now();
    long long sent = 0;
    RunUntil(all, [&] {
        const double t = std::chrono::duration<double>(Clock::now() - begin).count();
        if (t >= options.seconds) return true;
        for (int i = 0; i < clients; ++i) {
            BotPlayer& p = *players[i];
            if (t >= nextSend[i] && views[i]) {
                // Advancing from the planned time keeps the average rate, while the lower bound
                // limits catching up after a stall. At 20 Hz, a send planned for 1.00 but made at
                // 1.50 moves the plan to 1.45, so two quick extra sends follow instead of ten.
                nextSend[i] = std::max(nextSend[i] + interval, t - interval);
                if (p.client().WriteStream(views[i], RiderState(float(std::fmod(Micros(), kWindow)), float(t))))
                    ++sent;
            }
            if (t >= nextPingAt[i]) {
                nextPingAt[i] = t + 0.25;
                pingsOut[i][nextPing] = Micros();
                p.client().Ping(nextPing++);
            }
            // pongsSeen is a cursor into the client's growing pong list. An id that is unknown or
            // already answered is skipped, so a repeated pong adds no second sample. The time
            // includes the wait until this loop looks.
            for (; pongsSeen[i] < p.pongs.size(); ++pongsSeen[i]) {
                const auto it = pingsOut[i].find(p.pongs[pongsSeen[i]]);
                if (it == pingsOut[i].end()) continue;
                roundTripMs.push_back((Micros() - it->second) / 1000.0);
                pingsOut[i].erase(it);
            }
        }
        return false;
    }, options.seconds + 1.0);
    RunFor(all, 0.2);  // the last ones in flight

    long long delivered = 0;
    int starved = 0;
    for (BotPlayer* p : all) {
        delivered += p->streamCount;
        if (p->streamCount == 0) ++starved;
    }
    const int cutOff = int(std::count_if(all.begin(), all.end(), [](BotPlayer* p) { return p->disconnected; }));
    // With nothing sent the ratio is 0, so the arrival check fails instead of dividing by zero.
    const double ratio = sent ? double(delivered) / double(sent) : 0.0;
    report.Check("nobody is cut off", cutOff == 0, std::to_string(cutOff) + " clients");
    report.Check("every client hears its opponent", starved == 0, std::to_string(starved) + " heard nothing");
    report.Check("most streams arrive", ratio >= 0.8, std::to_string(int(ratio * 100)) + "%");
    report.Metric("rooms", options.rooms);
    report.Metric("clients", clients);
    report.Metric("hz", options.hz);
    report.Metric("seconds", options.seconds);
    report.Metric("streamsSent", sent);
    report.Metric("streamsDelivered", delivered);
    report.Metric("deliveredPerSecond", double(delivered) / options.seconds);
    report.Metric("deliveryRatio", ratio);
    report.Metric("relayMsP50", Percentile(relayMs, 0.50));
    report.Metric("relayMsP99", Percentile(relayMs, 0.99));
    report.Metric("roundTripMsP50", Percentile(roundTripMs, 0.50));
    report.Metric("roundTripMsP99", Percentile(roundTripMs, 0.99));
    report.Metric("roundTrips", int(roundTripMs.size()));

    for (BotPlayer* p : all) p->client().Disconnect();
    RunFor(all, 0.1);
}

}  // namespace rl::bot
