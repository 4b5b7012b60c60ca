// The menu's bottom bar tapped as a player does: a button clicks only when it takes the player
// somewhere; the live state's own button and a bar locked by an open sub-screen are silent.
#include <gtest/gtest.h>

#include <string>

#include "app/UiScript.h"
#include "app/UiScriptPlayer.h"
#include "frontend/UI_FXsound.h"
#include "platform/audio/Audio.h"
#include "support/MenuFixture.h"

namespace rl {
namespace {

class BottomBar : public test::MenuFixture {
protected:
    static bool Clicked() {
        const AudioSource* click = UI_FXsound::Instance ? UI_FXsound::Instance->TabButtonFX_Source : nullptr;
        return click && click->isPlaying();
    }
};

TEST_F(BottomBar, OnlyAButtonThatChangesTheStateClicks) {
    struct Case {
        const char* what;
        const char* steps;  // from the play menu
        MainState after;
        bool clicks;
    };
    for (const Case& c : {Case{"the live state's own button", "tap \"PLAY\"\n", MainState::PlayState, false},
                          Case{"a bar locked by the graphics screen", "tap \"GRAPHICS\"\nwait 1\ntap \"GARAGE\"\n",
                               MainState::PlayState, false},
                          Case{"a button that opens another state", "tap \"GARAGE\"\n", MainState::GarageState, true}}) {
        SCOPED_TRACE(c.what);
        Open();
        ASSERT_FALSE(Clicked());
        ASSERT_EQ(Play(c.steps), 0);
        EXPECT_EQ(canvas().mainState, c.after);
        EXPECT_EQ(Clicked(), c.clicks);
        scene_.reset();
        Resources::Clear();
    }
}

}  // namespace
}  // namespace rl
