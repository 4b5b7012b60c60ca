// chat: subscribers of "WORLD" and of a nation channel get each message once, history on
// subscribe is bounded, an unknown channel is refused, a flood is cut.
#include <algorithm>
#include <memory>
#include <random>

#include "ChatRun.h"
#include "Crowd.h"
#include "Pacer.h"
#include "Probe.h"
#include "frontend/NationListSO.h"
#include "protocol/Limits.h"

namespace rl::bot {
namespace {

// Returns at least two names, because the caller reads the first two without looking at the size.
// A missing list, or one with a single entry, is replaced as a whole by the fixed pair.
std::vector<std::string> NationChannels() {
    std::vector<std::string> out;
    if (auto nations = NationListSO::GetLocalFile())
        for (const auto& n : nations->nationItems) out.push_back(n.NationLabel);
    if (out.size() < 2) out = {"Vietnam", "Japan"};
    return out;
}

// A refused subscription is recorded too, with false as its second value, so finding the channel
// name alone is not enough.
bool Subscribed(const BotChatter& c, const std::string& channel) {
    return std::any_of(c.subscriptions.begin(), c.subscriptions.end(),
                       [&](const auto& s) { return s.first == channel && s.second; });
}

}  // namespace

void ProbeChat(const ProbeOptions& options, ProbeReport& report) {
    const double wait = options.seconds > 0 ? options.seconds : 5.0;
    const int floodCount = options.clients > 0 ? options.clients : 80;
    const auto nations = NationChannels();
    const std::string nation = nations[0], historyChannel = nations[1];
    std::random_device rd;
    const std::string tag = std::to_string(rd());

    BotChatter world1(options.server, "world1"), world2(options.server, "world2"), nation1(options.server, "nation1"),
        nation2(options.server, "nation2");
    std::vector<BotChatter*> honest{&world1, &world2, &nation1, &nation2};
    for (BotChatter* c : honest) c->Connect();
    if (!report.Check("four chat users connect", ChatUntil(honest, [&] {
            return std::all_of(honest.begin(), honest.end(), [](BotChatter* c) { return c->connected; });
        }, wait)))
        return;
    world1.client().Subscribe("WORLD");
    world2.client().Subscribe("WORLD");
    nation1.client().Subscribe(nation);
    nation2.client().Subscribe(nation);
    report.Check("WORLD and \"" + nation + "\" subscribed", ChatUntil(honest, [&] {
        return Subscribed(world1, "WORLD") && Subscribed(world2, "WORLD") && Subscribed(nation1, nation) &&
               Subscribed(nation2, nation);
    }, wait));

    // One message on each channel reaches that channel's subscribers once each, sender included.
    const std::string worldText = "{\"nationIndex\":0,\"AuthValues\":\"\",\"playerName\":\"w\",\"messengerText\":\"world " + tag + "\"}";
    const std::string nationText = "nation " + tag;
    world1.client().PublishMessage("WORLD", worldText);
    nation1.client().PublishMessage(nation, nationText);
    ChatUntil(honest, [&] { return nation2.CountOf(nationText) >= 1 && world2.received.size() >= 1; }, wait);
    ChatFor(honest, 0.3);
    auto worldCount = [&](const BotChatter& c) {
        return int(std::count_if(c.received.begin(), c.received.end(), [&](const ChatReceived& r) {
            return r.text.find("world " + tag) != std::string::npos;
        }));
    };
    report.Check("WORLD message reaches both WORLD subscribers once", worldCount(world1) == 1 && worldCount(world2) == 1,
                 std::to_string(worldCount(world1)) + " and " + std::to_string(worldCount(world2)));
    report.Check("nation message reaches both nation subscribers once",
                 nation1.CountOf(nationText) == 1 && nation2.CountOf(nationText) == 1);
    report.Check("no channel hears the other", worldCount(nation1) + worldCount(nation2) == 0 &&
                                                 world1.CountOf(nationText) + world2.CountOf(nationText) == 0);
    const auto fromWorld1 = std::find_if(world2.received.begin(), world2.received.end(),
                                         [&](const ChatReceived& r) { return r.text.find("world " + tag) != std::string::npos; });
    report.Check("the sender is the one who published",
                 fromWorld1 != world2.received.end() && fromWorld1->sender == world1.userId());
    report.Check("the identity inside the message is the sender's",
                 fromWorld1 != world2.received.end() &&
                     fromWorld1->text.find("\"AuthValues\":\"" + world1.userId() + "\"") != std::string::npos,
                 fromWorld1 != world2.received.end() ? fromWorld1->text : "");

    // History: fill a channel past what it keeps, then a newcomer gets only the latest.
    const int fill = int(proto::kMaxChatHistory) + 5;
    std::vector<std::unique_ptr<BotChatter>> fillers;
    std::vector<BotChatter*> fillerPtrs;
    for (int i = 0; i < (fill + 4) / 5; ++i) {
        fillers.push_back(std::make_unique<BotChatter>(options.server, "filler", CrowdAddress(i)));
        fillerPtrs.push_back(fillers.back().get());
        fillers.back()->Connect();
    }
    ChatUntil(fillerPtrs, [&] {
        return std::all_of(fillerPtrs.begin(), fillerPtrs.end(), [](BotChatter* c) { return c->connected; });
    }, wait);
    for (BotChatter* f : fillerPtrs) f->client().Subscribe(historyChannel);
    ChatUntil(fillerPtrs, [&] {
        return std::all_of(fillerPtrs.begin(), fillerPtrs.end(), [&](BotChatter* c) { return Subscribed(*c, historyChannel); });
    }, wait);
    const std::string historyTag = "history " + tag + " ";
    for (int i = 0; i < fill; ++i)
        fillerPtrs[std::size_t(i / 5)]->client().PublishMessage(historyChannel, historyTag + std::to_string(i));
    // Lines from different players come in the order the server took them, which need not be the
    // order they were sent in (a node with several ENet hosts reads each one's socket on its own):
    // the latest is the last one every subscriber heard.
    auto historyLines = [&](const BotChatter& c) {
        std::vector<std::string> lines;
        for (const ChatReceived& r : c.received)
            if (r.text.rfind(historyTag, 0) == 0) lines.push_back(r.text);
        return lines;
    };
    ChatUntil(fillerPtrs, [&] { return int(historyLines(*fillerPtrs[0]).size()) >= fill; }, wait);
    const auto heard = historyLines(*fillerPtrs[0]);
    const std::string last = heard.empty() ? "" : heard.back();
    BotChatter newcomer(options.server, "newcomer");
    newcomer.Connect();
    std::vector<BotChatter*> one{&newcomer};
    ChatUntil(one, [&] { return newcomer.connected; }, wait);
    newcomer.client().Subscribe(historyChannel, -1);
    ChatUntil(one, [&] { return Subscribed(newcomer, historyChannel); }, wait);
    ChatFor(one, 0.2);
    report.Check("history on subscribe is bounded", newcomer.received.size() == proto::kMaxChatHistory,
                 std::to_string(newcomer.received.size()) + " lines");
    report.Check("history ends with the latest message", !newcomer.received.empty() && newcomer.received.back().text == last);

    // An unknown channel is refused.
    newcomer.client().Subscribe("NO SUCH CHANNEL " + tag);
    ChatUntil(one, [&] { return newcomer.subscriptions.size() >= 2; }, wait);
    report.Check("an unknown channel is refused",
                 newcomer.subscriptions.size() >= 2 && !newcomer.subscriptions.back().second);

    // A flood is cut: far fewer get through than were sent, and the flooder is cut off.
    BotChatter flooder(options.server, "flooder", "127.0.0.254");
    flooder.Connect();
    std::vector<BotChatter*> flood{&flooder, &world2};
    ChatUntil(flood, [&] { return flooder.connected; }, wait);
    flooder.client().Subscribe("WORLD");
    ChatUntil(flood, [&] { return Subscribed(flooder, "WORLD"); }, wait);
    int sent = 0;
    for (; sent < floodCount && flooder.client().CanChat(); ++sent) {
        flooder.client().PublishMessage("WORLD", "flood " + tag + " " + std::to_string(sent));
        if (sent % 10 == 9) ChatFor(flood, 0.001);
    }
    ChatFor(flood, 0.5);
    const int through = int(std::count_if(world2.received.begin(), world2.received.end(),
                                          [&](const ChatReceived& r) { return r.text.rfind("flood " + tag, 0) == 0; }));
    report.Check("a flood is cut to the rate limit", through < sent && through <= 10,
                 std::to_string(through) + " of " + std::to_string(sent) + " got through");
    if (floodCount >= 60)
        report.Check("the flooder is cut off", ChatUntil(flood, [&] { return flooder.disconnected; }, wait) &&
                                                   flooder.disconnectCause == DisconnectCause::Flooding,
                     DisconnectCauseName(flooder.disconnectCause));
    report.Check("honest users stay connected",
                 std::all_of(honest.begin(), honest.end(), [](BotChatter* c) { return c->connected; }));
    report.Metric("floodSent", sent);
    report.Metric("floodDelivered", through);

    for (BotChatter* c : honest) c->client().Disconnect();
    ChatFor(honest, 0.1);
}

}  // namespace rl::bot
