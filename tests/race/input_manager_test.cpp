// Race touch input: press state, riding inputs from keys and widgets, wheelie smoothing and
// delta, gear actions, layouts, showroom turn and zoom, and wiring from the scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Templates.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/Slider.h"
#include "race/InGameButton.h"
#include "race/InputManager.h"

namespace rl {
namespace {

// Builds small scenes, feeds them keys, mouse motion, scrolls and pointer events, and checks what
// the race input components expose after simulated frames. RaceScreen creates the controls and
// wires an InputManager to them by hand, and RaceControls turns it into a fixture so that a test
// starts from a fresh scene. Input is reported first and read on the following Tick, so a check on
// the manager normally needs a frame in between. The last tests cover the Instance pointer,
// incomplete wiring and wiring read from a JSON template.
constexpr float kFrame = 1.f / 60.f;
// Slack for values built up by float steps over several frames. Where a value is assigned outright
// or stops at a limit, the tests compare exactly.
constexpr float kTiny = 1e-5f;

TEST(InGameButton, PressedFromPointerDownUntilPointerUpOnItsOwnObject) {
    Scene scene;
    GameObject& clutch = scene.CreateGameObject("Clutch");
    GameObject& brake = scene.CreateGameObject("Brake");
    InGameButton& clutchPress = clutch.AddComponent<InGameButton>();
    InGameButton& brakePress = brake.AddComponent<InGameButton>();

    SendPointerDown(clutch);
    EXPECT_TRUE(clutchPress.IsPress);
    EXPECT_FALSE(brakePress.IsPress);
    scene.RunFrames(10, kFrame);
    EXPECT_TRUE(clutchPress.IsPress);  // held, not a one-frame tap
    // With two fingers down, lifting one must not let go of the control under the other.
    SendPointerUp(brake);
    EXPECT_TRUE(clutchPress.IsPress);
    SendPointerUp(clutch);
    EXPECT_FALSE(clutchPress.IsPress);
}

TEST(InGameButton, HidingAHeldControlLetsItGo) {
    Scene scene;
    GameObject& panel = scene.CreateGameObject("Controls");
    GameObject& throttle = scene.CreateGameObject("Throttle", &panel.transform());
    InGameButton& press = throttle.AddComponent<InGameButton>();
    SendPointerDown(throttle);
    // The parent is hidden, not the throttle itself, so the release has to reach down the
    // hierarchy. No pointer up is sent, and showing the panel again before the check proves that
    // the press was dropped, not just masked while hidden.
    panel.SetActive(false);  // e.g. the result panel replaces the controls under the finger
    panel.SetActive(true);
    EXPECT_FALSE(press.IsPress);
}

// The race screen: a canvas with every control, and the input manager wired to them.
struct RaceScreen {
    // Wiring after AddComponent is early enough, because the manager looks at its references in
    // Start, which runs in the first Tick. Tests can still change the wiring until then.
    RaceScreen() {
        canvas = &scene.CreateGameObject("Canvas");
        clutch = &Control("Clutch");
        gearUp = &Control("Gear Up");
        gearDown = &Control("Gear Down");
        brake = &Control("Brake");
        wheelie = &Control("Wheelie Slider");
        dragArea = &Control("Turn Area");
        bare = &Control("Bare");
        clutch->AddComponent<InGameButton>();
        brake->AddComponent<InGameButton>();
        gearUp->AddComponent<Button>();
        gearDown->AddComponent<Button>();
        wheelie->AddComponent<Slider>();
        // The slider object carries two widgets: Slider supplies the position and InGameButton
        // tells whether a finger is on it, which is what opens the throttle.
        wheelie->AddComponent<InGameButton>();
        dragArea->AddComponent<InGameButton>();

        im = &scene.CreateGameObject("Input Manager").AddComponent<InputManager>();
        // This field takes the component itself, while the control fields below take the
        // GameObject and leave the manager to find the widget on it.
        im->touchInput = dragArea->GetComponent<InGameButton>();
        im->conButton = clutch;
        im->nextGearButton = gearUp;
        im->preGearButton = gearDown;
        im->brakeButton = brake;
        im->wheelieSlider = wheelie;
    }

    GameObject& Control(const char* name) { return scene.CreateGameObject(name, &canvas->transform()); }
    // These shorthands dereference the lookup directly, so they may only be used on objects that
    // were given that component.
    Slider& slider() { return *wheelie->GetComponent<Slider>(); }
    Button& button(GameObject* o) { return *o->GetComponent<Button>(); }
    bool pressed(GameObject* o) { return o->GetComponent<InGameButton>()->IsPress; }

    void Tick(int frames = 1, float dt = kFrame) { scene.RunFrames(frames, dt); }
    // Ticks one frame at a time until a sample of the slider's drop is taken (the countdown
    // restarts); returns the frames that took and notes the delta just before the sampling frame.
    int TickToNextSample(float* deltaBefore = nullptr) {
        // The countdown falls from frame to frame and rises only when it restarts, so a rise marks
        // the sampling frame. Thirty frames are half a second, about five sample periods of 0.1 s,
        // so running out means that sampling has stopped.
        for (int frames = 1; frames <= 30; ++frames) {
            const float before = im->updateDeltaWheelieValueTime;
            if (deltaBefore) *deltaBefore = im->deltaWheelieValue;
            Tick();
            if (im->updateDeltaWheelieValueTime > before) return frames;
        }
        ADD_FAILURE() << "no sample within 30 frames";
        return 0;
    }
    // Press and release get a frame each, so the manager sees the key go down and then up. Shifts
    // happen on the release, so their effect is visible when this returns.
    void Tap(KeyCode key) {
        input.ReportKey(key, true);
        Tick();
        input.ReportKey(key, false);
        Tick();
    }

    Scene scene;
    // Must stay below scene: members are initialised in declaration order, and this reference is
    // taken from it.
    Input& input = scene.System<Input>();
    GameObject* canvas = nullptr;
    GameObject *clutch = nullptr, *gearUp = nullptr, *gearDown = nullptr, *brake = nullptr;
    GameObject *wheelie = nullptr, *dragArea = nullptr;
    GameObject* bare = nullptr;  // a control with no widget on it
    InputManager* im = nullptr;
};

// The screen is kept apart from the gtest fixture so that a test can also build one per table row.
// The aliases below give each group its own suite name over this one fixture.
class RaceControls : public ::testing::Test, public RaceScreen {};

using InputManagerRiding = RaceControls;

// Control and flag are pointers to members, so a row names a field without needing an object and
// is applied to the fixture's own screen and manager.
struct RidingInput {
    const char* name;
    KeyCode key;
    GameObject* RaceScreen::*control;
    bool InputManager::*flag;
};

TEST_F(InputManagerRiding, EachInputIsItsKeyOrItsWidget) {
    const RidingInput inputs[] = {
        {"throttle", KeyCode::UpArrow, &RaceScreen::wheelie, &InputManager::isTangGa},
        {"clutch", KeyCode::Space, &RaceScreen::clutch, &InputManager::isConPress},
        {"brake", KeyCode::DownArrow, &RaceScreen::brake, &InputManager::isBrake},
    };
    // Key held, widget held → expected.
    const struct {
        // The order matters: key and widget overlap, then the key goes first, so letting go of one
        // must not clear the input while the other holds it. The last state releases both, leaving
        // nothing held for the next row's check of the other flags.
        bool key, widget;
    } states[] = {{false, false}, {true, false}, {true, true}, {false, true}, {false, false}};

    for (const RidingInput& r : inputs) {
        SCOPED_TRACE(r.name);
        for (const auto& s : states) {
            input.ReportKey(r.key, s.key);
            GameObject& widget = *(this->*r.control);
            s.widget ? SendPointerDown(widget) : SendPointerUp(widget);
            Tick();
            EXPECT_EQ(im->*r.flag, s.key || s.widget) << "key " << s.key << ", widget " << s.widget;
            for (const RidingInput& other : inputs) {
                if (&other != &r) {
                    EXPECT_FALSE(im->*other.flag) << other.name << " moved with " << r.name;
                }
            }
        }
    }
}

TEST_F(InputManagerRiding, ReleasingTheSliderClosesTheThrottleAtOnceButTheValueKeepsGliding) {
    SendPointerDown(*wheelie);
    slider().setValue(1.f);
    Tick(3);
    EXPECT_TRUE(im->isTangGa);
    const float gliding = im->wheelieSliderValue;
    // The smoothed value moves 6 per second, which is 0.1 in a 1/60 s frame, so three frames give
    // 0.3.
    EXPECT_NEAR(gliding, 3 * 6.f * kFrame, kTiny);

    SendPointerUp(*wheelie);
    Tick();
    EXPECT_FALSE(im->isTangGa);
    // The throttle flag follows the finger, but the glide follows the slider's position, which is
    // still 1, so the value goes on from 0.3 to 0.4.
    EXPECT_NEAR(im->wheelieSliderValue, gliding + 6.f * kFrame, kTiny);
    Tick(20);
    // Twenty frames are far more than the remaining 0.6 needs. The exact comparison shows that the
    // glide stops on the target without passing it.
    EXPECT_EQ(im->wheelieSliderValue, 1.f);
    EXPECT_FALSE(im->isTangGa);
}

TEST_F(InputManagerRiding, SmoothedSliderCrossesTheWholeRangeInASixthOfASecond) {
    const struct {
        float from, to, dt;
    } jumps[] = {{1.f, 0.f, 0.02f}, {1.f, 0.f, kFrame}, {0.f, 1.f, 0.02f}, {0.f, 1.f, 0.01f}};
    for (const auto& j : jumps) {
        SCOPED_TRACE(testing::Message() << j.from << " -> " << j.to << " at " << j.dt << " s frames");
        slider().setValue(j.from);
        // Even at 0.01 s a frame this is 0.3 s, longer than a full crossing, so the jump starts
        // from a settled value.
        Tick(30, j.dt);
        ASSERT_EQ(im->wheelieSliderValue, j.from);

        slider().setValue(j.to);
        Tick(1, j.dt);
        EXPECT_NEAR(im->wheelieSliderValue, j.from + (j.to - j.from) * 6.f * j.dt, kTiny);
        int frames = 1;
        // The cap ends the loop if the value never lands exactly on the target, and the time check
        // below then fails. At 0.02 s a step is 0.12, so eight frames reach 0.96 and the ninth
        // lands, at 0.18 s.
        while (im->wheelieSliderValue != j.to && frames < 100) {
            Tick(1, j.dt);
            ++frames;
        }
        // It lands on the first frame that ends at or after 1/6 s.
        EXPECT_GE(frames * j.dt, 1.f / 6.f - 1e-4f);
        // The frame before landing must end before 1/6 s. The slack allows one extra frame at 1/60
        // s, where ten steps of 0.1 may fall just short through rounding.
        EXPECT_LT((frames - 1) * j.dt, 1.f / 6.f + 1e-4f);
    }
}

using InputManagerWheelieDelta = RaceControls;

TEST_F(InputManagerWheelieDelta, FlickInsideOneSampleIsRecordedWholeAndFadesInTwoThirdsOfASecond) {
    slider().setValue(0.9f);
    Tick(60);  // settled: the last sample saw 0.9 and nothing has dropped
    ASSERT_EQ(im->deltaWheelieValue, 0.f);
    // Starting right after a sample leaves a whole period of about six frames, so the four steps
    // below cannot be split between two samples.
    TickToNextSample();

    // Four frames of 0.1 each, all before the next sample is due.
    for (float v : {0.8f, 0.7f, 0.6f, 0.5f}) {
        slider().setValue(v);
        Tick();
        EXPECT_EQ(im->deltaWheelieValue, 0.f);
    }
    const int framesToSample = TickToNextSample();
    EXPECT_LE(4 + framesToSample, 8);  // 0.1 s of 1/60 s frames, plus the frame that samples
    // The sample compares with the position at the previous sample, 0.9, not with the previous
    // frame, so the drop to 0.5 counts as 0.4 and not as the last 0.1.
    EXPECT_NEAR(im->deltaLogged, 0.4f, kTiny);
    EXPECT_NEAR(im->deltaWheelieValue, 0.4f - 0.6f * kFrame, kTiny);  // the sample frame already fades

    // Starts at 1 because the sampling frame has already faded once. At 0.6 per second 0.4 lasts
    // 2/3 s, about 40 frames, and the samples taken meanwhile see a still slider and must not
    // disturb the fade.
    int frames = 1;
    while (im->deltaWheelieValue > 0.f && frames < 200) {
        Tick();
        ++frames;
    }
    EXPECT_NEAR(frames * kFrame, 2.f / 3.f, 1.5f * kFrame);
    EXPECT_EQ(im->deltaWheelieValue, 0.f);
}

TEST_F(InputManagerWheelieDelta, KeepsTheLargestRecentDrop) {
    slider().setValue(1.f);
    Tick(60);
    TickToNextSample();
    // Slider value during the next sample period → raised to this drop, or 0 when it just keeps fading.
    const struct {
        float slider;
        float raisedTo;
    } steps[] = {
        {0.8f, 0.2f},  // a drop
        {0.7f, 0.f},   // smaller than what is left of the last one
        {0.2f, 0.5f},  // larger
        {0.6f, 0.f},   // moving up never raises it
        {0.6f, 0.f},   // standing still
    };
    // Each step starts just after a sample, so its move is seen whole. From 1 to 0.8 raises the
    // delta to 0.2; about a period later some 0.13 is left, so the next drop of 0.1 changes
    // nothing, while 0.7 to 0.2 raises it to 0.5.
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << "slider to " << s.slider);
        slider().setValue(s.slider);
        float before = 0.f;
        // Fetches the delta as it stood ahead of the sampling frame, so the fading case can expect
        // exactly one more frame of fade.
        TickToNextSample(&before);
        if (s.raisedTo > 0.f) {
            EXPECT_NEAR(im->deltaWheelieValue, s.raisedTo - 0.6f * kFrame, kTiny);
        } else {
            // The fade stops at zero, hence the max.
            EXPECT_NEAR(im->deltaWheelieValue, std::max(0.f, before - 0.6f * kFrame), kTiny);
        }
    }
}

using InputManagerGears = RaceControls;

TEST_F(InputManagerGears, ShiftKeysActOnceOnEachRelease) {
    int ups = 0, downs = 0;
    im->AddGearFunctionListener([&] { ++ups; }, [&] { ++downs; });
    const struct {
        KeyCode key;
        int* counter;
        int* other;
    } keys[] = {{KeyCode::LeftShift, &ups, &downs}, {KeyCode::LeftControl, &downs, &ups}};
    for (const auto& k : keys) {
        ups = downs = 0;
        input.ReportKey(k.key, true);
        // Half a second of holding would expose a shift on the press or one repeated per frame.
        Tick(30);
        EXPECT_EQ(*k.counter, 0);  // holding does nothing
        input.ReportKey(k.key, false);
        Tick();
        EXPECT_EQ(*k.counter, 1);
        // Idle frames after the release catch an action that keeps firing while the key is up.
        Tick(10);
        EXPECT_EQ(*k.counter, 1);
        Tap(k.key);
        Tap(k.key);
        // The count was not reset after the first release, so two more taps make three.
        EXPECT_EQ(*k.counter, 3);
        EXPECT_EQ(*k.other, 0);
    }
}

TEST_F(InputManagerGears, NewRiderCancelsHeldPressesAndReplacesTheGearActions) {
    std::string calls;
    // Added straight to the button, not through the manager. The word must be absent from the
    // final string, which shows that installing gear actions clears earlier listeners.
    button(gearUp).onClick.AddListener([&] { calls += "stale "; });
    SendPointerDown(*wheelie);
    SendPointerDown(*clutch);
    SendPointerDown(*brake);
    slider().setValue(1.f);
    Tick(30);
    slider().setValue(0.2f);  // a drop for the delta to record
    // Ten frames exceed the 0.1 s sample period, so the drop is sampled. They also let the
    // smoothed value finish its glide from 1 to 0.2.
    Tick(10);
    // Without something held and a delta recorded, the reset checks below would pass even if
    // nothing were reset.
    ASSERT_TRUE(im->isTangGa && im->isConPress && im->isBrake);
    ASSERT_GT(im->deltaWheelieValue, 0.f);
    const float smoothed = im->wheelieSliderValue;

    im->AddGearFunctionListener([&] { calls += "up1 "; }, [&] { calls += "down1 "; });
    EXPECT_FALSE(pressed(wheelie) || pressed(clutch) || pressed(brake));
    EXPECT_FALSE(im->isTangGa || im->isConPress || im->isBrake);
    EXPECT_EQ(slider().value(), 0.5f);
    EXPECT_EQ(im->deltaWheelieValue, 0.f);
    EXPECT_EQ(im->deltaLogged, 0.f);
    // With the old value at 0, the next sample compares 0 with 0.5 and sees a rise, so the reset
    // itself does not count as a drop.
    EXPECT_EQ(im->oldWheelieValue, 0.f);
    EXPECT_NEAR(im->updateDeltaWheelieValueTime, 0.1f, kTiny);
    EXPECT_EQ(im->wheelieSliderValue, smoothed);  // not reset: it glides to 0.5

    Tick();
    // No pointer up was sent, so this frame shows that the flags are not picked up again from
    // touches that began before the reset.
    EXPECT_FALSE(im->isTangGa || im->isConPress || im->isBrake);  // a new touch is needed
    // From 0.2 one step of 0.1 leads to 0.3, still short of the target 0.5.
    EXPECT_NEAR(im->wheelieSliderValue, smoothed + 6.f * kFrame, kTiny);
    SendPointerDown(*clutch);
    Tick();
    EXPECT_TRUE(im->isConPress);

    button(gearUp).Click();
    button(gearDown).Click();
    im->AddGearFunctionListener([&] { calls += "up2 "; }, [&] { calls += "down2 "; });
    button(gearUp).Click();
    // The shift keys run the same actions as the buttons, so this adds the second "up2" after the
    // click.
    Tap(KeyCode::LeftShift);
    Tap(KeyCode::LeftControl);
    EXPECT_EQ(calls, "up1 down1 up2 up2 down2 ");
}

using InputManagerLayout = RaceControls;

TEST_F(InputManagerLayout, ManualShowsAndAutomaticHidesExactlyTheClutchAndGearButtons) {
    // Starting with the brake hidden reveals a layout that would switch it on, and the slider,
    // left active, reveals one that would switch it off.
    brake->SetActive(false);  // neither layout touches the brake or the slider, whatever their state
    const struct {
        bool manual;
    } calls[] = {{false}, {true}, {true}, {false}};
    // The rows cover both directions of the switch and a repeated manual call, which must change
    // nothing.
    for (const auto& c : calls) {
        SCOPED_TRACE(c.manual ? "manual" : "automatic");
        c.manual ? im->SetToManualController() : im->SetToAutomaticController();
        EXPECT_EQ(clutch->activeSelf(), c.manual);
        EXPECT_EQ(gearUp->activeSelf(), c.manual);
        EXPECT_EQ(gearDown->activeSelf(), c.manual);
        EXPECT_FALSE(brake->activeSelf());
        EXPECT_TRUE(wheelie->activeSelf());
        EXPECT_TRUE(dragArea->activeSelf());
    }
}

using InputManagerCamera = RaceControls;

TEST_F(InputManagerCamera, TurnFollowsTheMouseWhileHeldAndBothFallBackAtSmoothValue) {
    im->smoothValue = 5.f;  // 0.1 per 0.02 s frame
    const float dt = 0.02f;

    input.ReportMouseMotion({3.f, -2.f});
    Tick(1, dt);
    EXPECT_FALSE(im->isKeepRotating);
    EXPECT_EQ(im->TurnPosition, Vec2(0.f));  // not held: the mouse is ignored

    SendPointerDown(*dragArea);
    input.ReportMouseMotion({3.f, -2.f});
    input.ReportScroll(1.5f);
    Tick(1, dt);
    EXPECT_TRUE(im->isKeepRotating);
    EXPECT_EQ(im->TurnPosition, Vec2(3.f, -2.f));
    EXPECT_EQ(im->ZoomValue, 1.5f);
    // No motion is reported for this frame, so the turn drops to zero at once. The gradual fall
    // applies only after release, whereas the zoom falls back even while the area is held.
    Tick(1, dt);
    EXPECT_EQ(im->TurnPosition, Vec2(0.f));  // held still: this frame's movement is none
    EXPECT_NEAR(im->ZoomValue, 1.4f, kTiny);

    input.ReportMouseMotion({1.f, 0.5f});
    input.ReportScroll(-0.5f);
    Tick(1, dt);
    EXPECT_EQ(im->TurnPosition, Vec2(1.f, 0.5f));
    EXPECT_EQ(im->ZoomValue, -0.5f);  // a new scroll replaces what was left

    SendPointerUp(*dragArea);
    Tick(1, dt);
    EXPECT_FALSE(im->isKeepRotating);
    // Each component moves towards zero by 0.1 on its own, so (1, 0.5) becomes (0.9, 0.4); the
    // vector is not scaled as a whole.
    EXPECT_NEAR(im->TurnPosition.x, 0.9f, kTiny);
    EXPECT_NEAR(im->TurnPosition.y, 0.4f, kTiny);
    EXPECT_NEAR(im->ZoomValue, -0.4f, kTiny);
    Tick(4, dt);
    EXPECT_NEAR(im->TurnPosition.x, 0.5f, kTiny);
    // After five frames since release y has used up its 0.5 and stays at zero while x is only
    // halfway.
    EXPECT_NEAR(im->TurnPosition.y, 0.f, kTiny);
    EXPECT_NEAR(im->ZoomValue, 0.f, kTiny);
    Tick(5, dt);
    EXPECT_EQ(im->TurnPosition, Vec2(0.f));
}

TEST_F(InputManagerCamera, OnMobileKeepsTurnAndZoomButStillTracksTheDragArea) {
    SendPointerDown(*dragArea);
    input.ReportMouseMotion({2.f, 1.f});
    input.ReportScroll(3.f);
    Tick();
    SendPointerUp(*dragArea);
    // One frame after the release both values are still falling back, so they are not zero and a
    // later change would show.
    Tick();
    const Vec2 turn = im->TurnPosition;
    const float zoom = im->ZoomValue;
    ASSERT_NE(turn, Vec2(0.f));
    ASSERT_NE(zoom, 0.f);

    im->isOnMobile = true;
    // Half a second without change shows that on mobile the fall-back stops too, not just the
    // reading of the mouse.
    Tick(30);
    EXPECT_EQ(im->TurnPosition, turn);
    EXPECT_EQ(im->ZoomValue, zoom);
    SendPointerDown(*dragArea);
    input.ReportMouseMotion({-4.f, 4.f});
    input.ReportScroll(-1.f);
    Tick();
    EXPECT_TRUE(im->isKeepRotating);
    EXPECT_EQ(im->TurnPosition, turn);
    EXPECT_EQ(im->ZoomValue, zoom);
    SendPointerUp(*dragArea);
    Tick();
    EXPECT_FALSE(im->isKeepRotating);
}

TEST(InputManagerInstance, RegisteredWhileItsComponentLives) {
    LogCapture log;  // nothing is wired here; Start's reports are not the point
    Scene scene;
    GameObject& o = scene.CreateGameObject("Input Manager");
    InputManager& im = o.AddComponent<InputManager>();
    EXPECT_EQ(InputManager::Instance, &im);
    Destroy(o);
    // The frame carries out the destruction, so the pointer is checked only after it. Instance is
    // static and would otherwise outlive this scene and reach later tests.
    scene.Tick(kFrame);
    EXPECT_EQ(InputManager::Instance, nullptr);
}

TEST(InputManagerWiring, AMissingControlIsReportedOnceAtStartAndSkipped) {
    // Rows leave a reference null, point it at an object without the widget, or remove one of the
    // slider's two components. The unwire lambdas capture nothing, so they convert to plain
    // function pointers.
    const struct {
        const char* field;
        const char* error;  // what the one line names
        void (*unwire)(RaceScreen&);
    } cases[] = {
        {"touchInput unset", "touchInput is not set", [](RaceScreen& t) { t.im->touchInput = nullptr; }},
        {"conButton unset", "conButton is not set", [](RaceScreen& t) { t.im->conButton = nullptr; }},
        {"conButton bare", "conButton \"Bare\" has no InGameButton", [](RaceScreen& t) { t.im->conButton = t.bare; }},
        {"nextGearButton bare", "nextGearButton \"Bare\" has no Button",
         [](RaceScreen& t) { t.im->nextGearButton = t.bare; }},
        {"preGearButton unset", "preGearButton is not set", [](RaceScreen& t) { t.im->preGearButton = nullptr; }},
        {"brakeButton bare", "brakeButton \"Bare\" has no InGameButton", [](RaceScreen& t) { t.im->brakeButton = t.bare; }},
        {"wheelieSlider unset", "wheelieSlider is not set", [](RaceScreen& t) { t.im->wheelieSlider = nullptr; }},
        {"wheelieSlider without its press", "wheelieSlider \"Wheelie Slider\" has no InGameButton",
         [](RaceScreen& t) { Destroy(*t.wheelie->GetComponent<InGameButton>()); }},
        {"wheelieSlider without its slider", "wheelieSlider \"Wheelie Slider\" has no Slider",
         [](RaceScreen& t) { Destroy(*t.wheelie->GetComponent<Slider>()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        // A new screen for each row, because the report comes from Start, which runs once per
        // manager, and the damage must not carry over.
        RaceScreen t;
        c.unwire(t);
        // Destroy is deferred, so the removed component has to be gone before Start searches for
        // it in the first Tick.
        t.scene.FlushDestroyed();
        LogCapture log;
        t.Tick();
        // Fatal on purpose: the next line indexes the first log line.
        ASSERT_EQ(log.errorCount(), 1);
        EXPECT_TRUE(log.contains(c.error)) << log.lines()[0].text;

        // Everything still runs, and what is wired still works.
        for (GameObject* o : {t.clutch, t.brake, t.wheelie, t.dragArea}) SendPointerDown(*o);
        // The key stays down to the end, so the clutch flag can be expected in every row,
        // including those where the clutch button is missing.
        t.input.ReportKey(KeyCode::Space, true);
        t.Tap(KeyCode::LeftShift);
        t.Tap(KeyCode::LeftControl);
        // This call clears the held presses and flags, and the automatic layout hides the clutch.
        // The ticks below set the flag again from the key.
        t.im->AddGearFunctionListener([] {}, [] {});
        t.im->SetToAutomaticController();
        t.im->SetToManualController();
        t.Tick(10);
        EXPECT_TRUE(t.im->isConPress);
        // Still one, so neither the frames nor the calls above report the missing control again.
        EXPECT_EQ(log.errorCount(), 1);
    }
}

TEST(InputManagerWiring, ReadsItsControlsFromTheScene) {
    Scene scene;
    // Paths in the manager's fields start below the template's root, so they omit "Race Screen"
    // although the manager sits beside the controls. The touchInput path ends at an object but
    // yields its InGameButton.
    GameObject* screen = Templates::InstantiateText(scene, R"({
      "name": "Race Screen",
      "children": [
        {"name": "Controls", "children": [
          {"name": "Clutch", "components": [{"type": "InGameButton"}]},
          {"name": "Gear Up", "components": [{"type": "Button"}]},
          {"name": "Gear Down", "components": [{"type": "Button"}]},
          {"name": "Brake", "components": [{"type": "InGameButton"}]},
          {"name": "Wheelie", "components": [{"type": "Slider", "value": 0.25}, {"type": "InGameButton"}]},
          {"name": "Turn Area", "components": [{"type": "InGameButton"}]}]},
        {"name": "Input", "components": [{"type": "InputManager",
          "touchInput": "Controls/Turn Area", "isOnMobile": true, "smoothValue": 2.5,
          "conButton": "Controls/Clutch", "nextGearButton": "Controls/Gear Up",
          "preGearButton": "Controls/Gear Down", "brakeButton": "Controls/Brake",
          "wheelieSlider": "Controls/Wheelie"}]}]
    })", "race screen");
    ASSERT_TRUE(screen);
    InputManager* im = InputManager::Instance;
    ASSERT_TRUE(im);
    Transform& controls = *screen->transform().Find("Controls");
    EXPECT_EQ(im->touchInput, controls.Find("Turn Area")->gameObject().GetComponent<InGameButton>());
    EXPECT_EQ(im->conButton, &controls.Find("Clutch")->gameObject());
    EXPECT_EQ(im->nextGearButton, &controls.Find("Gear Up")->gameObject());
    EXPECT_EQ(im->preGearButton, &controls.Find("Gear Down")->gameObject());
    EXPECT_EQ(im->brakeButton, &controls.Find("Brake")->gameObject());
    EXPECT_EQ(im->wheelieSlider, &controls.Find("Wheelie")->gameObject());
    EXPECT_TRUE(im->isOnMobile);
    EXPECT_EQ(im->smoothValue, 2.5f);

    // Capture begins before the first frame so that it includes anything Start reports about the
    // wiring.
    LogCapture log;
    SendPointerDown(*im->wheelieSlider);
    scene.Tick(0.02f);
    EXPECT_EQ(log.errorCount(), 0);
    EXPECT_TRUE(im->isTangGa);
    // One 0.02 s frame moves the value by 6 * 0.02 = 0.12 from zero, on its way to the slider's
    // 0.25.
    EXPECT_NEAR(im->wheelieSliderValue, 0.12f, kTiny);
}

}  // namespace
}  // namespace rl
