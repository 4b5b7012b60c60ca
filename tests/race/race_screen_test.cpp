// The race screen as a player meets it: the real scene's layout, touched by fingers through
// the UI system (the way the window feeds it), from the fight button to the result panel.
#include <gtest/gtest.h>

#include <string>

#include "physics/XeController.h"
#include "platform/input/Input.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiSystem.h"
#include "platform/window/TouchTracker.h"
#include "race/InputManager.h"
#include "support/RaceFixture.h"

namespace rl::test {
namespace {

constexpr const char* kControls = "Race Screen/In Out UI/";

class RaceScreenTest : public RaceFixture {
protected:
    GameObject& Object(const std::string& path) {
        GameObject* o = scene_->Find(path);
        if (!o) ADD_FAILURE() << "no object " << path;
        return o ? *o : scene_->CreateGameObject("missing");
    }
    Vec4 Bounds(const std::string& path) {
        scene_->System<UiSystem>().UpdateLayout();
        return FrameOf(Object(path)).screenBounds();
    }
    // A point inside a control: fx, fy are fractions of its width and height from the bottom left.
    Vec2 At(const std::string& path, float fx = 0.5f, float fy = 0.5f) {
        const Vec4 b = Bounds(path);
        return {b.x + fx * (b.z - b.x), b.y + fy * (b.w - b.y)};
    }
    // Whether a finger put down there reaches the control (it or one of its parts is on top).
    bool Reaches(const std::string& path) {
        const GameObject& control = Object(path);
        for (GameObject* hit = scene_->System<UiSystem>().Raycast(At(path)); hit;
             hit = hit->transform().parent() ? &hit->transform().parent()->gameObject() : nullptr)
            if (hit == &control) return true;
        return false;
    }

    void Frame() {
        scene_->System<Input>().ReportTouches(fingers.TakeFrame());
        scene_->Tick(kFrame);
    }
    void Down(int finger, Vec2 at) {
        fingers.FingerDown(finger, at);
        Frame();
    }
    void Up(int finger, Vec2 at) {
        fingers.FingerUp(finger, at);
        Frame();
    }
    void Tap(const std::string& path, int finger = 9) {
        const Vec2 at = At(path);
        Down(finger, at);
        Up(finger, at);
    }

    static InputManager& input() { return *InputManager::Instance; }

    TouchTracker fingers;
};

TEST_F(RaceScreenTest, EveryRaceControlIsThumbSizedAndTakesTheFingerOnIt) {
    Prepare();
    for (const char* name : {"Clutch Button", "Next Gear Button", "Pre Gear Button", "Brake Button", "Wheelie Slider"}) {
        const std::string path = std::string(kControls) + name;
        SCOPED_TRACE(path);
        ASSERT_TRUE(Object(path).activeInHierarchy());
        const Vec4 b = Bounds(path);
        EXPECT_GE(b.z - b.x, 80.f);
        EXPECT_GE(b.w - b.y, 80.f);
        EXPECT_GE(b.x, 0.f);
        EXPECT_GE(b.y, 0.f);
        EXPECT_LE(b.z, UiSystem::kDefaultScreen.x);
        EXPECT_LE(b.w, UiSystem::kDefaultScreen.y);
        EXPECT_TRUE(Reaches(path));
    }
    EXPECT_TRUE(Reaches("Race Screen/Fight Button"));
    // Thumbs: the throttle on the right, the clutch and gears on the left.
    EXPECT_GT(At(std::string(kControls) + "Wheelie Slider").x, UiSystem::kDefaultScreen.x * 0.75f);
    EXPECT_LT(At(std::string(kControls) + "Clutch Button").x, UiSystem::kDefaultScreen.x * 0.25f);
}

TEST_F(RaceScreenTest, AnAutomaticBikeHasNoClutchOrGearButtons) {
    LocalRaceSetup setup;
    setup.bike = 1;  // the scooter
    Prepare(setup);
    for (const char* name : {"Clutch Button", "Next Gear Button", "Pre Gear Button"})
        EXPECT_FALSE(Object(std::string(kControls) + name).activeInHierarchy()) << name;
    for (const char* name : {"Brake Button", "Wheelie Slider"})
        EXPECT_TRUE(Object(std::string(kControls) + name).activeInHierarchy()) << name;
}

TEST_F(RaceScreenTest, TheFightCaptionAsksForAClutchOnlyWhereThereIsOne) {
    const struct {
        int bike;
        bool clutch;
    } cases[] = {{0, true}, {1, false}};  // a manual street bike, the automatic scooter
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bike);
        Fresh();
        LocalRaceSetup setup;
        setup.bike = c.bike;
        Prepare(setup);
        ASSERT_NE(screen()->FightButton, nullptr);
        const Text* caption = screen()->FightButton->GetComponentInChildren<Text>(true);
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->text.find("clutch") != std::string::npos, c.clutch) << caption->text;
        EXPECT_NE(caption->text.find("FIGHT"), std::string::npos) << caption->text;
    }
}

TEST_F(RaceScreenTest, HomeLeavesTheRaceScreen) {
    RaceScreenLeft left;
    EXPECT_FALSE(left());  // not open yet
    Prepare();
    EXPECT_FALSE(left());
    ASSERT_TRUE(Reaches("Race Screen/Home Button"));
    Tap("Race Screen/Home Button");
    EXPECT_TRUE(left());
    EXPECT_EQ(player(), nullptr);
}

// Clutch in and throttle open with two fingers on the line, clutch out at the lights, gear up
// at the top of each gear: a whole race on the screen, won against the easy rival.
TEST_F(RaceScreenTest, AWholeRaceIsPlayedWithFingers) {
    Prepare();
    Tap("Race Screen/Fight Button");
    ASSERT_EQ(game()->gameControllerState, GameControllerState::WaitingLight);
    EXPECT_FALSE(Object("Race Screen/Fight Button").activeInHierarchy());

    const std::string clutchPath = std::string(kControls) + "Clutch Button";
    const std::string sliderPath = std::string(kControls) + "Wheelie Slider";
    const Vec2 clutch = At(clutchPath);
    const Vec4 clutchColour = Object(clutchPath).GetComponent<UiImage>()->color;
    Down(1, clutch);
    EXPECT_TRUE(input().isConPress);
    EXPECT_FALSE(input().isTangGa);
    EXPECT_LT(Object(clutchPath).GetComponent<UiImage>()->color.x, clutchColour.x);  // the held clutch darkens
    // Near the top of the slider: the throttle with only a little pull on the bars.
    Down(2, At(sliderPath, 0.5f, 0.88f));
    EXPECT_TRUE(input().isConPress);  // both fingers hold their controls
    EXPECT_TRUE(input().isTangGa);
    EXPECT_GT(Object(sliderPath).GetComponent<Slider>()->value(), 0.75f);

    ASSERT_TRUE(RunUntil([] { return player()->DebaSignal; }, 8.f));
    Up(1, clutch);
    EXPECT_FALSE(input().isConPress);
    EXPECT_EQ(Object(clutchPath).GetComponent<UiImage>()->color, clutchColour);
    EXPECT_TRUE(input().isTangGa);

    const Vec2 gearUp = At(std::string(kControls) + "Next Gear Button");
    int shifts = 0, falls = 0;
    for (int i = 0; i < 60 * 40 && player()->playerState != PlayerState::Done; ++i) {
        falls += player()->isFalldown ? 1 : 0;
        if (xe().PhanTramRPM >= 0.98f && xe().CurrentGear < xe().engineOption.gearLength()) {
            Down(3, gearUp);
            Up(3, gearUp);
            ++shifts;
        } else {
            Frame();
        }
    }
    ASSERT_EQ(player()->playerState, PlayerState::Done);
    EXPECT_GE(shifts, 3);
    EXPECT_EQ(xe().CurrentGear, 1 + shifts);  // every tap took exactly one gear
    EXPECT_EQ(falls, 0);

    ASSERT_TRUE(RunUntil([this] { return Object("Race Screen/Local Play Ending").activeInHierarchy(); }, 10.f));
    EXPECT_TRUE(game()->missionRaceResult().isWin);
    Up(2, At(sliderPath, 0.5f, 0.88f));
    EXPECT_FALSE(input().isTangGa);

    // Restart puts both riders back on the line, waiting for the fight button again.
    ASSERT_TRUE(RunUntil([this] { return Object("Race Screen/Restart Button").activeInHierarchy(); }, 10.f));
    ASSERT_TRUE(Reaches("Race Screen/Restart Button"));
    Tap("Race Screen/Restart Button");
    ASSERT_TRUE(RunUntil([] { return game()->gameControllerState == GameControllerState::ReadyToPlay && player() &&
                                      player()->playerState == PlayerState::ReadyToPlay; },
                         5.f));
    EXPECT_FLOAT_EQ(xe().currentSpeed, 0.f);
}

}  // namespace
}  // namespace rl::test
