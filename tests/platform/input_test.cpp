// Input state per frame, events and the basic widgets.
#include <gtest/gtest.h>

#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/Slider.h"

namespace rl {
namespace {

// Reports wait until the next Tick, so code within one frame sees a steady state. GetKeyDown and
// GetKeyUp hold for the single frame of the change, while GetKey stays true as long as the key is
// held.
TEST(InputState, KeyChangesShowFromTheNextFrameAndReleaseLastsOneFrame) {
    Scene scene;
    Input& input = scene.System<Input>();
    input.ReportKey(KeyCode::LeftShift, true);
    EXPECT_FALSE(input.GetKey(KeyCode::LeftShift));
    scene.Tick(0.02f);
    EXPECT_TRUE(input.GetKey(KeyCode::LeftShift));
    EXPECT_TRUE(input.GetKeyDown(KeyCode::LeftShift));
    scene.Tick(0.02f);
    EXPECT_FALSE(input.GetKeyDown(KeyCode::LeftShift));
    EXPECT_FALSE(input.GetKeyUp(KeyCode::LeftShift));
    input.ReportKey(KeyCode::LeftShift, false);
    scene.Tick(0.02f);
    EXPECT_TRUE(input.GetKeyUp(KeyCode::LeftShift));
    scene.Tick(0.02f);
    EXPECT_FALSE(input.GetKeyUp(KeyCode::LeftShift));
}

TEST(InputState, TapInsideOneFrameIsStillSeen) {
    Scene scene;
    Input& input = scene.System<Input>();
    // Both reports arrive before one Tick. Applying them at once would cancel the press, so the
    // release is put off: the first frame shows the key held and the second shows it going up.
    input.ReportKey(KeyCode::Space, true);
    input.ReportKey(KeyCode::Space, false);
    scene.Tick(0.02f);
    EXPECT_TRUE(input.GetKey(KeyCode::Space));
    scene.Tick(0.02f);
    EXPECT_TRUE(input.GetKeyUp(KeyCode::Space));
}

TEST(InputState, MouseMotionAndScrollAreForOneFrame) {
    Scene scene;
    Input& input = scene.System<Input>();
    // Motion reports between two Ticks add up: 1 + 0.5 = 1.5 across and 2 + 0 = 2 down the other
    // axis. These values are exact in binary, so plain equality works.
    input.ReportMouseMotion({1.f, 2.f});
    input.ReportMouseMotion({0.5f, 0.f});
    input.ReportScroll(-1.f);
    scene.Tick(0.02f);
    EXPECT_EQ(input.mouseX(), 1.5f);
    EXPECT_EQ(input.mouseY(), 2.f);
    EXPECT_EQ(input.mouseScroll(), -1.f);
    // A Tick without new reports brings motion and scroll back to zero rather than repeating them.
    scene.Tick(0.02f);
    EXPECT_EQ(input.mouseX(), 0.f);
    EXPECT_EQ(input.mouseScroll(), 0.f);
}

TEST(InputState, TypedTextIsForOneFrame) {
    Scene scene;
    Input& input = scene.System<Input>();
    input.ReportText("Ab");
    // One character as two UTF-8 bytes. The pieces are joined in the order reported, with the
    // bytes kept as they are.
    input.ReportText("\xC3\xA9");
    scene.Tick(0.02f);
    EXPECT_EQ(input.inputString(), "Ab\xC3\xA9");
    scene.Tick(0.02f);
    EXPECT_EQ(input.inputString(), "");
}

// The first click appends "12". With the second listener removed the next appends "1", and the
// clicks while not interactable or inactive append nothing, which leaves "121".
TEST(Widgets, ButtonRunsListenersInOrderAndOnlyWhenUsable) {
    Scene scene;
    Button& b = scene.CreateGameObject("b").AddComponent<Button>();
    std::string calls;
    b.onClick.AddListener([&] { calls += "1"; });
    // AddListener returns a handle, the means of removing this one listener later.
    const auto second = b.onClick.AddListener([&] { calls += "2"; });
    b.Click();
    b.onClick.RemoveListener(second);
    b.Click();
    b.interactable = false;
    b.Click();
    b.interactable = true;
    b.gameObject().SetActive(false);
    b.Click();
    EXPECT_EQ(calls, "121");
}

// 1.7 is clamped to 1 and counts as a change, setting 1 again does not, and -3 is clamped to 0 and
// does: two calls. The comparison is therefore made on the clamped value.
TEST(Widgets, SliderClampsAndReportsRealChanges) {
    Scene scene;
    Slider& s = scene.CreateGameObject("s").AddComponent<Slider>();
    int changes = 0;
    s.onValueChanged.AddListener([&](float) { ++changes; });
    s.setValue(1.7f);
    EXPECT_EQ(s.value(), 1.f);
    s.setValue(1.f);
    s.setValue(-3.f);
    EXPECT_EQ(s.value(), 0.f);
    EXPECT_EQ(changes, 2);
}

// Component lets it be added to an object, and PointerHandler provides the hooks that
// SendPointerDown and SendPointerUp reach.
class PressCounter : public Component, public PointerHandler {
public:
    int downs = 0, ups = 0;
    void OnPointerDown(const PointerEvent&) override { ++downs; }
    void OnPointerUp(const PointerEvent&) override { ++ups; }
};

TEST(Widgets, PointerEventsReachEnabledHandlersOnly) {
    Scene scene;
    GameObject& o = scene.CreateGameObject("pad");
    PressCounter& on = o.AddComponent<PressCounter>();
    // Both counters sit on the same object, so the enabled flag is the only difference between
    // them.
    PressCounter& off = o.AddComponent<PressCounter>();
    off.setEnabled(false);
    SendPointerDown(o);
    SendPointerUp(o);
    EXPECT_EQ(on.downs, 1);
    EXPECT_EQ(on.ups, 1);
    EXPECT_EQ(off.downs, 0);
}

}  // namespace
}  // namespace rl
