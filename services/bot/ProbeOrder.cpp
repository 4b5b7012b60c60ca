// order: two members see the same mix of property writes and calls in one order; "all
// through the server" reaches the sender only on the echo, "others" never reaches it.
#include <random>

#include "BotPlayer.h"
#include "Pacer.h"
#include "Probe.h"

namespace rl::bot {
namespace {

// The room chat call: on a scene view, one string, allowed from either player.
constexpr const char* kCall = "ReceiveRoomChatMessage";

}  // namespace

void ProbeOrder(const ProbeOptions& options, ProbeReport& report) {
    const double wait = options.seconds > 0 ? options.seconds : 10.0;
    const int operations = options.clients > 0 ? options.clients : 1000;  // --clients: how many operations
    BotPlayer master(options.server, "Master"), opponent(options.server, "Opponent");
    const std::vector<BotPlayer*> both{&master, &opponent};
    master.Connect();
    opponent.Connect();
    if (!report.Check("both connect", RunUntil(both, [&] { return master.connected && opponent.connected; }, wait)))
        return;
    std::random_device rd;
    const std::string room = "order-" + std::to_string(rd());
    master.client().CreateRoom(room, RoomOptions{2, false, true});
    if (!report.Check("room created", RunUntil(both, [&] { return master.joined; }, wait))) return;
    opponent.client().JoinRoom(room);
    if (!report.Check("opponent joins", RunUntil(both, [&] { return opponent.joined && !master.entered.empty(); }, wait)))
        return;

    // The echo: the sender hears its own call only once the server relays it.
    master.ForgetReceived();
    opponent.ForgetReceived();
    master.client().RPC(BotPlayer::kProbeView, kCall, RpcTarget::AllViaServer, {std::string("echo")});
    report.Check("through the server: not run before the echo", master.calls.empty());
    RunUntil(both, [&] { return master.calls.size() == 1 && opponent.calls.size() == 1; }, wait);
    RunFor(both, 0.2);
    report.Check("through the server: the echo reaches sender and other once each",
                 master.calls.size() == 1 && opponent.calls.size() == 1);
    master.client().RPC(BotPlayer::kProbeView, kCall, RpcTarget::Others, {std::string("others")});
    RunUntil(both, [&] { return opponent.calls.size() == 2; }, wait);
    RunFor(both, 0.2);
    report.Check("others: reaches the other once", opponent.calls.size() == 2 && opponent.timeline.back() == "rpc:others");
    report.Check("others: never the sender", master.calls.size() == 1);
    report.Check("no request refused so far", master.refusals.empty() && opponent.refusals.empty());

    // The mix: both write their own snapshot key and call in turn; everyone must see one order.
    master.ForgetReceived();
    opponent.ForgetReceived();
    Pacer masterWrites(15, 20), opponentWrites(15, 20), masterCalls(24, 30), opponentCalls(24, 30);
    const double deadline = wait + operations / 12.0;  // the rate limits set the pace, not the server
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < operations;) {
        const bool mastersTurn = i % 2 == 0;
        BotPlayer& who = mastersTurn ? master : opponent;
        const bool call = i % 3 == 0;
        Pacer& pacer = call ? (mastersTurn ? masterCalls : opponentCalls) : (mastersTurn ? masterWrites : opponentWrites);
        if (!pacer.TryTake()) {
            RunFor(both, 0.002);
            if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > deadline) break;
            continue;
        }
        const std::string tag = std::string(mastersTurn ? "M" : "O") + std::to_string(i);
        if (call)
            who.client().RPC(BotPlayer::kProbeView, kCall, RpcTarget::AllViaServer, {tag});
        else
            who.client().SetCustomProperties({{mastersTurn ? "Master_NetworkPackageData" : "Oc_NetworkPackageData", tag}});
        ++i;
    }
    const bool all = RunUntil(both, [&] {
        return int(master.timeline.size()) >= operations && int(opponent.timeline.size()) >= operations;
    }, wait);
    report.Check("every operation reached both", all,
                 std::to_string(master.timeline.size()) + " and " + std::to_string(opponent.timeline.size()) + " of " +
                     std::to_string(operations));
    std::size_t firstDifference = 0;
    while (firstDifference < master.timeline.size() && firstDifference < opponent.timeline.size() &&
           master.timeline[firstDifference] == opponent.timeline[firstDifference])
        ++firstDifference;
    report.Check("both saw the same order", master.timeline == opponent.timeline,
                 "first difference at " + std::to_string(firstDifference));
    // Each sender's own operations keep the order it made them in.
    bool ownOrder = true;
    for (const char who : {'M', 'O'}) {
        int last = -1;
        for (const std::string& e : master.timeline) {
            const auto at = e.find(':');
            if (at == std::string::npos || at + 2 > e.size() || e[at + 1] != who) continue;
            const int n = std::atoi(e.c_str() + at + 2);
            ownOrder = ownOrder && n > last;
            last = n;
        }
    }
    report.Check("each sender's operations stay in its order", ownOrder);
    report.Check("nothing was refused", master.refusals.empty() && opponent.refusals.empty(),
                 master.refusals.empty() ? "" : master.refusals[0].first + " " + master.refusals[0].second);
    report.Metric("operations", operations);

    master.client().Disconnect();
    opponent.client().Disconnect();
    RunFor(both, 0.1);
}

}  // namespace rl::bot
