// Every control a player can tap is big enough for a thumb on a landscape phone: at 915x412
// (the web build's phone viewport, one CSS pixel a pixel here) no control on any screen a
// player reaches is under 44 pixels either way. One headless walk taps from screen to screen
// as a player does and measures what is on each; a failure names the small controls by path.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "platform/net/RoomServiceSettingsSO.h"
#include "support/RunProgram.h"
#include "support/ServerUnderTest.h"
#include "support/TempFolder.h"

namespace rl {
namespace {

struct Screen {
    const char* open;   // the taps that bring it up, from the one before it
    const char* leave;  // and those that go back
};

#define GARAGE "Menu Canvas/Garage State Pannel/"
#define ROOM "Menu Canvas/In Room State Pannel/Content Panel/"

// In walking order; the race comes last, as it never goes back to the menu here.
const Screen kScreens[] = {
    {"wait 0.5", ""},  // the play menu with its top and bottom bars
    {"tap \"WHEELIE TRAINING\"\nexpect-text \"DISTANCE\"",
     "tap-path Menu Canvas/Play State Pannel/Play Mission/List Pannel/Header/Back Button"},
    {"tap \"REPLAYS\"", "tap-path Menu Canvas/Play State Pannel/Replays/List Pannel/Header/Back Button"},
    {"tap \"GRAPHICS\"", "tap-path Menu Canvas/Play State Pannel/Graphic Setting/Settings Pannel/Header/Back Button"},
    {"tap \"NAME & NATION\"", "tap \"DONE\""},
    {"tap-path Menu Canvas/Top Pannel/Medal Pill", "tap \"OK\""},  // a dialog
    {"tap \"SETTINGS\"", "key Escape"},
    {"tap \"FRIEND ROOM\"", "tap \"BACK\""},
    {"tap \"ONLINE BATTLE\"\nexpect-text \"SEND\"", "tap \"BACK\""},  // the room list and the chat
    {"tap \"LEAGUE\"\nwait 1", "tap \"BACK\""},
    {"tap \"LEADERBOARD\"\nwait 1", "tap \"BACK\""},
    // By now a house ad comes with the room list; its close button shows after the countdown.
    {"tap \"ONLINE BATTLE\"\nexpect-text \"RevLine presents\"\nwait 5.5", "tap-path House Ad/Close Button"},
    {"tap \"CREATE ROOM\"\nwait-state InRoomState", ""},  // a room of one's own
    {"tap-path " ROOM "Setup Pannel/Distance Row/Change Button", "tap-path " ROOM "Change Distance Panel/Window/Close Button"},
    {"tap-path " ROOM "Setup Pannel/Bet Row/Change Button",
     "tap-path " ROOM "Change Bet Panel/Window/Close Button\ntap \"EXIT\"\nwait-state PlayState"},
    {"tap \"RIDER\"\nwait-state RacerCustomState", "tap \"PLAY\"\nwait-state PlayState"},
    {"tap \"GARAGE\"\nwait-state GarageState\ntap \"Scooter\"", ""},  // BUY shows
    {"tap \"ITEMS\"\ntap-path " GARAGE "Item Equipment/Shop Pannel/List/Content/Item In Shop Button",
     "tap-path " GARAGE "Item Equipment/Slots Pannel/Back Button"},
    {"tap \"ABILITY\"", "tap-path " GARAGE "Ability/Ability Pannel/Back Button"},
    {"tap \"SKINS\"", ""},
    {"tap \"CLOSE-UP\"", "tap \"BACK\"\ntap-path " GARAGE "Change Skin/Skin Pannel/Back Button\ntap \"PLAY\"\nwait-state PlayState"},
    {"tap \"BATTLE RACE\"\nwait-state GamePlayState 20", ""},  // the race screen before the start
    {"tap \"DYNO\"", ""},
};

// The game at the phone's size, headless (its clock runs as fast as it can), playing `script`.
std::pair<int, std::string> Walk(const std::string& options, const std::string& script) {
    test::TempFolder data, files;
    const std::string path = files.Write("walk.txt", script).string();
    return test::RunRevline("--headless --seed 7 --width 915 --height 412 " + options + " --data-dir '" +
                            data.path().string() + "' --ui-script '" + path + "'");
}

TEST(ThumbSizedControls, EveryScreensControlsAreAtLeast44PixelsAt915x412) {
    test::ServerUnderTest server;  // the online screens fill from it
    std::string error;
    ASSERT_TRUE(server.Start(REVLINE_SERVER_BINARY, error)) << error;
    std::string script = "wait-state PlayState\n";
    for (const Screen& s : kScreens)
        script += std::string(s.open) + "\nwait 0.5\nexpect-control-size 44\n" + s.leave + "\nwait 0.5\n";
    setenv(RoomServiceSettingsSO::kServerOverrideVariable, server.Address().c_str(), 1);
    auto [code, out] = Walk("", script);
    unsetenv(RoomServiceSettingsSO::kServerOverrideVariable);
    EXPECT_EQ(code, 0) << out;
}

// After a race: the result panel's own buttons, and the replay viewer they open.
TEST(ThumbSizedControls, TheResultPanelAndTheReplayViewerAreTooAt915x412) {
    auto [code, out] = Walk("--race --driver builtin:good",
                            "wait 30\nexpect-text \"BALANCE\"\nexpect-control-size 44\n"
                            "tap \"REPLAY\"\nexpect-text \"NEXT RUN\"\nexpect-control-size 44\n");
    EXPECT_EQ(code, 0) << out;
}

}  // namespace
}  // namespace rl
