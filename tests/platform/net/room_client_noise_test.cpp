// Whatever a broken or hostile server reports, in whatever order, the room client neither
// crashes nor ends up describing a room that cannot be.
#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <set>

#include "platform/core/Log.h"
#include "platform/net/RoomClient.h"
#include "platform/net/ScriptedRoomLink.h"

namespace rl {
namespace {

// Makes the random input for a test run. Draws go through one seeded generator, so a seed named in
// a failure brings the same run back, and adding or reordering a draw changes what that seed
// produces from there on. The values are picked from short lists of edge cases, not from the whole
// range, so that duplicates, matches and near misses turn up often.
class Noise {
public:
    explicit Noise(unsigned seed) : rng_(seed) {}
    // Four small numbers are repeated often enough for players to collide and for events to name
    // someone present. Zero, the negatives and the lowest int32 stand for actors that cannot
    // exist.
    int32_t Actor() { return Pick<int32_t>({0, 1, 2, 3, -1, 1000000, std::numeric_limits<int32_t>::min()}); }
    // Ids sit on both sides of round thousands, plus zero and a negative. Event() draws the view
    // and the actor separately, so the owner an id implies and the owner reported with it often
    // disagree.
    int32_t View() { return Pick<int32_t>({1, 5, 999, 1000, 1001, 2001, 2999, 3001, -7, 0}); }
    float Float() {
        return Pick<float>({0.f, 1.f, -3.5f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1e30f});
    }
    std::string Text() { return Pick<std::string>({"", "Bets", "a\nb", std::string(3000, 'x'), "Game Play Object/Network Player Object"}); }
    // Builds a stream of 0 to 9 values of mixed types, so empty streams and wrong types at a given
    // position both occur.
    StreamValues Values() {
        StreamValues v;
        for (int i = int(rng_() % 10); i > 0; --i) {
            switch (rng_() % 4) {
                // The casts choose which alternative of the value variant is stored, since the
                // generator itself returns an unsigned number.
                case 0: v.push_back(bool(rng_() % 2)); break;
                case 1: v.push_back(int32_t(rng_())); break;
                case 2: v.push_back(Float()); break;
                default: v.push_back(Text()); break;
            }
        }
        return v;
    }
    NetPlayer Player() { return {Actor(), Text()}; }
    RoomEvent Event() {
        // The pose is drawn before the switch, so events without a pose also use up these seven
        // floats.
        const Vec3 p(Float(), Float(), Float());
        const Quat q(Float(), Float(), Float(), Float());
        switch (rng_() % 20) {
            case 0: return room_event::ConnectedToMaster{Text()};
            case 1: return room_event::Counts{Actor(), Actor()};
            case 2: return room_event::JoinedLobby{};
            case 3: return room_event::RoomList{{{Text(), Actor(), Actor(), true}, {Text(), 1, 2, true}}};
            case 4: return room_event::CreatedRoom{};
            case 5: return room_event::CreateRoomFailed{RoomErrorCode::NameTaken};
            case 6: {
                // The two actor numbers are drawn apart from the three players, so they may name
                // nobody in the list, and the players may share a number or have an impossible
                // one.
                room_event::JoinedRoom j{Text(), Actor(), Actor(), {}, {Player(), Player(), Player()}, uint32_t(rng_() % 5), {}, {}};
                j.objects.push_back({View(), Actor(), Text(), p, q});
                return j;
            }
            case 7: return room_event::JoinRoomFailed{RoomErrorCode::Full};
            case 8: return room_event::LeftRoom{};
            case 9: return room_event::PlayerEntered{Player()};
            case 10: return room_event::PlayerLeft{Actor()};
            case 11: return room_event::MasterChanged{Actor()};
            case 12: return room_event::PropertiesChanged{uint32_t(rng_() % 8), Actor(), {{Text(), int32_t(1)}, {Text(), Text()}}};
            case 13: return room_event::RpcReceived{Actor(), View(), Text(), Values()};
            case 14: return room_event::Instantiated{{View(), Actor(), Text(), p, q}};
            case 15: return room_event::Destroyed{View()};
            case 16: return room_event::StreamReceived{Actor(), View(), Values()};
            case 17: return room_event::TransformReceived{Actor(), View(), p, q};
            case 18: return room_event::Refused{Text(), Text()};
            // The roll gives 0 to 19, so only 19 lands here.
            default: return room_event::Pong{uint32_t(rng_())};
        }
    }
    unsigned Roll() { return rng_(); }

private:
    // Returns a copy, because the elements of an initializer list live only until the calling
    // expression ends. The list must not be empty, as its size is the divisor of the roll.
    template <class T>
    T Pick(std::initializer_list<T> options) {
        auto it = options.begin();
        std::advance(it, rng_() % options.size());
        return *it;
    }
    std::mt19937 rng_;
};

// Serves as callback target and as handler of several views at once, and checks what the client
// lets through: finite floats, finite positions and unit rotations.
struct Anything : RoomCallbacks, RoomViewHandler {
    int calls = 0;
    void OnRemoteCall(const std::string&, const StreamValues& args, const NetPlayer&) override {
        // Noise puts NaN and infinity into its streams, so one arriving here means the client
        // passed it on.
        for (const auto& v : args)
            if (const float* f = std::get_if<float>(&v)) { EXPECT_TRUE(std::isfinite(*f)); }
        ++calls;
    }
    void OnStreamReceived(const StreamValues& v) override {
        for (const auto& x : v)
            if (const float* f = std::get_if<float>(&x)) { EXPECT_TRUE(std::isfinite(*f)); }
    }
    void OnTransformReceived(Vec3 p, Quat q) override {
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        // A reported rotation of (1, 1, 1, 1) has length 2, so it has to be normalised or refused
        // before it gets this far.
        EXPECT_NEAR(glm::length(q), 1.f, 1e-3f);
    }
};

// Runs 40 seeds of 300 steps. A step is at most one move by the client, then exactly one report,
// then the checks, so a broken rule shows up right after the report that broke it.
TEST(RoomClientNoise, NoReportOrderLeavesAnImpossibleRoom) {
    LogCapture quiet;  // thousands of refusals; what they say is checked elsewhere
    Log::SetQuiet(true);
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        Noise noise(seed);
        auto service = std::make_shared<test::ScriptedRoomService>();
        RoomClient client{test::ScriptedFactory(service)};
        Anything sink;
        client.AddCallbackTarget(&sink);
        // These ids are all among those View() can return, so some calls, streams and transforms
        // do reach the sink.
        for (int32_t view : {1, 5, 1001, 2001, 3001}) client.AttachView(view, &sink);
        RoomServiceSettingsSO settings;
        for (int step = 0; step < 300; ++step) {
            // The client's own moves, now and then, between the reports.
            switch (noise.Roll() % 12) {
                // Half of the twelve rolls make a move. The results are ignored, since a move may
                // well come at a moment when the client has to refuse it.
                case 0: client.ConnectTo({"127.0.0.1", 1}, settings, "u", "token"); break;
                case 1: client.JoinRoom("r"); break;
                case 2: client.CreateRoom("r", RoomOptions{}); break;
                case 3: client.LeaveRoom(); break;
                case 4: client.Instantiate("Game Play Object/Network Player Object", Vec3(0.f), Quat(1, 0, 0, 0)); break;
                // Rolled a second time, so a disconnect comes about once in 96 steps and the runs
                // between have time to get into rooms.
                case 5: if (noise.Roll() % 8 == 0) client.Disconnect(); break;
                default: break;
            }
            service->pending.push_back(noise.Event());
            client.Service();

            // Until the server confirms a leave, the room is still ours.
            if (client.InRoom() || client.state() == ClientState::Leaving) {
                ASSERT_NE(client.LocalPlayer(), nullptr);
                std::set<int32_t> actors;
                for (const NetPlayer& p : client.players()) {
                    EXPECT_GT(p.actorNumber, 0);
                    EXPECT_TRUE(actors.insert(p.actorNumber).second) << "actor " << p.actorNumber << " twice";
                }
                for (const auto& [id, object] : client.objects()) {
                    // An object may not outlive its owner's place in the player list, whichever of
                    // the two was reported first.
                    EXPECT_NE(client.Player(object.ownerActor), nullptr) << "object " << id << " of nobody here";
                    // The owner is encoded in the id: whole division by the ids per actor must
                    // give the actor the object is filed under.
                    EXPECT_EQ(id / RoomClient::kViewIdsPerActor, object.ownerActor);
                }
            } else {
                // Once out of the room, by whatever route, no object may be left over.
                EXPECT_TRUE(client.objects().empty());
            }
        }
    }
    Log::SetQuiet(false);
}

}  // namespace
}  // namespace rl
