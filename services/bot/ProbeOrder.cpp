// order: two members see the same mix of property writes and calls in one order; "all
// through the server" reaches the sender only on the echo, "others" never reaches it.
#include <random>

#include "BotPlayer.h"
#include "Probe.h"

namespace rl::bot {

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
    master.client().RPC(BotPlayer::kProbeView, "Echo", RpcTarget::AllViaServer, {std::string("echo")});
    report.Check("through the server: not run before the echo", master.calls.empty());
    RunUntil(both, [&] { return master.calls.size() == 1 && opponent.calls.size() == 1; }, wait);
    report.Check("through the server: the echo reaches sender and other once each",
                 master.calls.size() == 1 && opponent.calls.size() == 1);
    master.client().RPC(BotPlayer::kProbeView, "Others", RpcTarget::Others, {std::string("others")});
    RunUntil(both, [&] { return opponent.calls.size() == 2; }, wait);
    RunFor(both, 0.2);
    report.Check("others: reaches the other once", opponent.calls.size() == 2 && opponent.calls[1].method == "Others");
    report.Check("others: never the sender", master.calls.size() == 1);

    // The mix: both write and call in turn, as fast as they can; everyone must see one order.
    master.ForgetReceived();
    opponent.ForgetReceived();
    for (int i = 0; i < operations; ++i) {
        BotPlayer& who = (i % 2 == 0) ? master : opponent;
        const std::string tag = std::string(i % 2 == 0 ? "M" : "O") + std::to_string(i);
        if (i % 3 == 0)
            who.client().RPC(BotPlayer::kProbeView, "Mix", RpcTarget::AllViaServer, {tag});
        else
            who.client().SetCustomProperties({{"mix" + std::to_string(i % 7), tag}});
        if (i % 50 == 49) RunFor(both, 0.0);  // let the queues drain now and then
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
    int last = -1;
    bool ownOrder = true;
    for (const std::string& e : master.timeline) {
        const auto at = e.find(':');
        if (at == std::string::npos || e.compare(at + 1, 1, "M") != 0) continue;
        const int n = std::stoi(e.substr(at + 2));
        ownOrder = ownOrder && n > last;
        last = n;
    }
    report.Check("a sender's operations stay in its order", ownOrder);
    report.Metric("operations", operations);

    master.client().Disconnect();
    opponent.client().Disconnect();
    RunFor(both, 0.1);
}

}  // namespace rl::bot
