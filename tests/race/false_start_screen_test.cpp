// A false start ridden through the race screen as a player does: FIGHT tapped, then a finger
// on the gas and none on the clutch, early in the countdown, in its middle and just before the
// green. Each time the notice says what happened, the bike brakes to a standstill and is put
// back on its spawn point, and the race still runs to its finish.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/ui/UiScreenReader.h"
#include "app/UiScript.h"
#include "app/UiScriptPlayer.h"
#include "platform/ui/UiSystem.h"
#include "race/TrackItemSetting.h"
#include "support/RaceFixture.h"

namespace rl {
namespace {

using test::kFrame;

class FalseStartScreen : public test::RaceFixture {
protected:
    // What one ride showed, frame by frame.
    struct Ride {
        int intoDebaError = 0;
        int putBack = 0;
        bool putBackStanding = true;  // every put-back came at a standstill, onto the spawn point
        bool noticeSaidWhy = false;
        double crossedAt = -1.0;      // seconds after the fight button
        float finishTime = 0.f;       // the race timer at the finish; 0 when it never finished
        bool lightsUpInRace = false;  // the start lamps still in the middle 2 s into the race
    };

    Ride RideWithGasFrom(float secondsAfterFight) {
        Ride ride;
        std::string error;
        auto script = ParseUiScript("tap-path Race Screen/Fight Button\nwait " + std::to_string(secondsAfterFight) +
                                        "\nhold-path Race Screen/In Out UI/Wheelie Slider\nwait 40\n",
                                    "false-start.txt", error);
        EXPECT_TRUE(script) << error;
        if (!script) return ride;
        UiScriptPlayer finger(*scene_, std::move(*script), false);
        const Vec3 spawn = game()->trackItemSetting->MasterSpawnTransform->position();
        PlayerState last = player()->playerState;
        bool wasFailed = false;
        double fightAt = -1.0;
        for (double t = 0.0; !finger.finished() && t < 45.0; t += kFrame) {
            finger.BeforeTick(kFrame);
            scene_->Tick(kFrame);
            finger.AfterTick();
            PlayerController* p = player();
            if (fightAt < 0.0 && game()->gameControllerState == GameControllerState::WaitingLight) fightAt = t;
            if (p->isDebaFailed && !wasFailed && ride.crossedAt < 0.0) {
                ride.crossedAt = t - fightAt;
                ride.noticeSaidWhy = UiScreenReader(scene_->System<UiSystem>()).HasText("crossed the line before the green");
            }
            if (p->playerState == PlayerState::DebaError && last != PlayerState::DebaError) ++ride.intoDebaError;
            if (last == PlayerState::DebaError && p->playerState == PlayerState::ReadyToPlay) {
                ++ride.putBack;
                const Vec3 at = p->transform().position();
                ride.putBackStanding = ride.putBackStanding && xe().currentSpeed == 0.f &&
                                       std::abs(at.z - spawn.z) < 0.05f && std::abs(at.x - spawn.x) < 1e-3f;
            }
            if (p->timer > 2.f && p->playerState != PlayerState::Done && screen()->GamePlay_FightLight->activeInHierarchy())
                ride.lightsUpInRace = true;
            if (p->playerState == PlayerState::Done && ride.finishTime == 0.f) ride.finishTime = game()->missionRaceResult().time;
            wasFailed = p->isDebaFailed;
            last = p->playerState;
        }
        return ride;
    }
};

TEST_F(FalseStartScreen, TheBikeIsPutBackOnTheLineWheneverTheGasCameBeforeTheGreen) {
    struct Case {
        const char* when;
        float gasAfterFight;
    };
    float clean = 0.f;
    for (const Case c : {Case{"at the green", 3.3f}, Case{"early in the countdown", 0.f}, Case{"mid-countdown", 1.5f},
                         Case{"just before the green", 2.4f}}) {
        SCOPED_TRACE(c.when);
        Fresh();
        Prepare();
        const float green = game()->GCsettingSO->DemNguocSecond;
        const Ride ride = RideWithGasFrom(c.gasAfterFight);
        ASSERT_GT(ride.finishTime, 0.f) << "the race never finished";
        if (c.gasAfterFight >= green) {
            EXPECT_EQ(ride.intoDebaError, 0);
            clean = ride.finishTime;
            continue;
        }
        ASSERT_GE(ride.crossedAt, 0.0) << "never over the line before the green";
        EXPECT_LT(ride.crossedAt, green);
        EXPECT_TRUE(ride.noticeSaidWhy);
        EXPECT_EQ(ride.intoDebaError, 1);
        EXPECT_EQ(ride.putBack, 1);
        EXPECT_TRUE(ride.putBackStanding);
        // Put back after the green, the clock ran all the while; before it, the jump costs nothing.
        if (ride.crossedAt + 1.5 > green) {
            EXPECT_GT(ride.finishTime, clean + 1.f);
        }
    }
}

// What stays on the screen: the lamps leave once the race is on, and the result panel shows
// neither the false-start notice nor a start button through it.
TEST_F(FalseStartScreen, TheResultPanelHasTheScreenToItself) {
    Prepare();
    const Ride ride = RideWithGasFrom(0.f);
    ASSERT_GT(ride.finishTime, 0.f);
    EXPECT_FALSE(ride.lightsUpInRace);
    ASSERT_TRUE(screen()->LocalPlayEndingPannel->activeInHierarchy());
    const UiScreenReader reader(scene_->System<UiSystem>());
    for (const char* stale : {"FALSE START", "crossed the line", "GET READY", "FIGHT"})
        EXPECT_FALSE(reader.HasText(stale)) << stale << " shows with the result: " << reader.Describe();
}

}  // namespace
}  // namespace rl
