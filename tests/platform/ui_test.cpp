// The retained UI: layout on canvases, rich text and its measures, and the widgets driven by
// real touches (a TouchTracker feeding Input, as the window does) through the UI system.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Templates.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/FontCache.h"
#include "platform/ui/InputField.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RichText.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiIcons.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiShowAnimation.h"
#include "platform/ui/UiSystem.h"
#include "platform/window/TouchTracker.h"

namespace rl {
namespace {

// Drives the retained UI through a live scene: a test builds a small widget tree, feeds in
// touches, keys, text or wheel steps, ticks the scene, then checks bounds, events, hits or draw
// lists. UiTest owns the scene, finger tracker and root canvas; its helpers carry a gesture from
// tracker to Input to tick, so it takes effect once a frame has run. Widget positions start at the
// bottom left, and tests that set no screen size count on 1280x720 at scale 1. Rich text parsing,
// fonts and icons are tested without a scene. kDt is in seconds: 20 frames make 0.4 s.
constexpr float kDt = 0.02f;

// A held control as the race screen has them: pressed from pointer-down to pointer-up.
class HoldPad : public Component, public PointerHandler {
public:
    // Stays true while the finger wanders off the pad, because only the down and up handlers write
    // it.
    bool held = false;
    // Counted apart so that a test can tell a release from a click: a finger that slides off or
    // vanishes raises ups but must leave clicks alone.
    int downs = 0, ups = 0, clicks = 0;
    void OnPointerDown(const PointerEvent&) override {
        held = true;
        ++downs;
    }
    void OnPointerUp(const PointerEvent&) override {
        held = false;
        ++ups;
    }
    void OnPointerClick(const PointerEvent&) override { ++clicks; }
};

class UiTest : public ::testing::Test {
protected:
    // The two references are bound from scene, which works because scene is declared before them
    // and members are initialised in declaration order. Moving scene below input or ui would make
    // them use an unbuilt scene.
    UiTest() : input(scene.System<Input>()), ui(scene.System<UiSystem>()) {
        canvasObject = &scene.CreateGameObject("Canvas");
        canvas = &canvasObject->AddComponent<Canvas>();
    }

    // A widget placed from the bottom left corner of its parent (canvas units = pixels at 1280x720).
    GameObject& Box(GameObject& parent, const char* name, Vec2 position, Vec2 size, bool image = true) {
        GameObject& o = scene.CreateGameObject(name, &parent.transform());
        // Both anchors and the pivot are zero, so position is the widget's bottom left corner and
        // size its full extent. A box at (100, 100) sized 200x80 covers x 100 to 300 and y 100 to
        // 180, which is how the touch points in the tests are chosen.
        o.AddComponent<RectTransform>().Set(Vec2(0.f), Vec2(0.f), Vec2(0.f), position, size);
        // Passing false gives a widget with no picture of its own, as labels, groups and scroll
        // content need when touches should reach what is around them.
        if (image) o.AddComponent<UiImage>();
        return o;
    }
    GameObject& Box(const char* name, Vec2 position, Vec2 size, bool image = true) {
        return Box(*canvasObject, name, position, size, image);
    }
    // Anchors at the parent's opposite corners with a zero size make the widget cover its parent
    // exactly, whatever size it was built with. The object must already have a RectTransform, as
    // those from Box do.
    static GameObject& Stretch(GameObject& o) {
        o.GetComponent<RectTransform>()->Set(Vec2(0.f), Vec2(1.f), Vec2(0.5f), Vec2(0.f), Vec2(0.f));
        return o;
    }

    void Frame() {
        // Touches have to reach Input before the tick, or the widgets would see them a frame late
        // and the checks right after Down, Move and Up would fail.
        input.ReportTouches(fingers.TakeFrame());
        scene.Tick(kDt);
    }
    void Down(int finger, Vec2 at) {
        // The finger number is the caller's own and must stay the same through Down, Move and Up.
        // To act with several fingers in one frame, call the tracker directly and run Frame once.
        fingers.FingerDown(finger, at);
        Frame();
    }
    void Move(int finger, Vec2 at) {
        fingers.FingerMove(finger, at);
        Frame();
    }
    void Up(int finger, Vec2 at) {
        fingers.FingerUp(finger, at);
        Frame();
    }
    void Tap(Vec2 at, int finger = 1) {
        // Press and release fall in separate frames, so a tap advances the scene by two steps,
        // 0.04 s in all.
        Down(finger, at);
        Up(finger, at);
    }

    // Declared first because input and ui refer to systems inside it; it is also destroyed last of
    // these members.
    Scene scene;
    Input& input;
    UiSystem& ui;
    TouchTracker fingers;
    GameObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
};

// The four edges are left, bottom, right and top in screen pixels. They bound the widget after
// scaling and turning, so a turned widget is checked by the upright box around it.
void ExpectBounds(const GameObject& o, Vec4 expected, const char* what) {
    const Vec4 b = FrameOf(o).screenBounds();
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(b[i], expected[i], 0.01f) << what << " edge " << i;
}

// --- layout -------------------------------------------------------------------------

TEST_F(UiTest, AnchorsPlaceWidgetsOnEveryScreenSize) {
    GameObject& corner = Box("Corner", Vec2(0.f), Vec2(0.f));
    // Anchors and pivot all sit at the top right, so the position is measured inward from that
    // corner. At scale 1 the widget spans x 1170 to 1270 and y 660 to 710.
    corner.GetComponent<RectTransform>()->Set({1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50});
    GameObject& stretch = Box("Stretch", Vec2(0.f), Vec2(0.f));
    RectTransform& s = *stretch.GetComponent<RectTransform>();
    s.Set({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    // On stretched axes the offsets are the gaps to the anchors: 20 units at left and right, 30 at
    // bottom and top. The insets are symmetric, so the widget's centre stays the screen's centre,
    // which the expected bounds of its child rely on.
    s.setOffsetMin({20, 30});
    s.setOffsetMax({-20, -30});
    GameObject& centre = Box(stretch, "Centre", Vec2(0.f), Vec2(0.f));
    centre.GetComponent<RectTransform>()->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40}, {200, 100});
    GameObject& bar = Box("Bottom Bar", Vec2(0.f), Vec2(0.f));
    // The anchors span the width, so the size's x is added to the parent's width rather than
    // replacing it: -100 leaves 50 units free on either side. The height is a plain 60, as the
    // anchors coincide vertically.
    bar.GetComponent<RectTransform>()->Set({0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {-100, 60});

    // The reference screen, and a wide phone where the scale blends width and height fits.
    const struct {
        Vec2 screen;
        // The second value is the geometric mean of the two fits: 2400/1280 is 1.875, 1080/720 is
        // 1.5, and the root of their product is about 1.677.
        float scale;
    } cases[] = {{{1280, 720}, 1.f}, {{2400, 1080}, std::sqrt(2400.f / 1280.f * 1080.f / 720.f)}};
    for (const auto& c : cases) {
        // The new size must be set before the frame, since the bounds and raycasts below are
        // checked against the layout for this screen.
        ui.setScreenSize(c.screen);
        Frame();
        const float k = c.scale, W = c.screen.x, H = c.screen.y;
        EXPECT_NEAR(canvas->ScaleFor(c.screen), k, 1e-4f);
        ExpectBounds(corner, {W - 110 * k, H - 60 * k, W - 10 * k, H - 10 * k}, "corner");
        ExpectBounds(stretch, {20 * k, 30 * k, W - 20 * k, H - 30 * k}, "stretch");
        ExpectBounds(centre, {W / 2 - 100 * k, H / 2 - 10 * k, W / 2 + 100 * k, H / 2 + 90 * k}, "centre");
        ExpectBounds(bar, {50 * k, 0, W - 50 * k, 60 * k}, "bar");
        // Touches find what is drawn there, the topmost first.
        EXPECT_EQ(ui.Raycast({W / 2, H / 2 + 40 * k}), &centre);
        // A point 40 units below the middle misses the centre widget, whose lower edge is 10 units
        // below the middle, and lands on its parent.
        EXPECT_EQ(ui.Raycast({W / 2, H / 2 - 40 * k}), &stretch);
        // This point lies 20 units below the top edge, above the stretched widget's upper edge at
        // 30, so the corner widget is the one that can answer.
        EXPECT_EQ(ui.Raycast({W - 20 * k, H - 20 * k}), &corner);
    }
    // Fitting the width or the height alone.
    canvas->matchWidthOrHeight = 0.f;
    // ScaleFor works from the size it is given, so these checks need neither a new screen size nor
    // a frame. Zero follows the width alone, 2400/1280 = 1.875, and one follows the height alone,
    // 1080/720 = 1.5.
    EXPECT_NEAR(canvas->ScaleFor({2400, 1080}), 2400.f / 1280.f, 1e-4f);
    canvas->matchWidthOrHeight = 1.f;
    EXPECT_NEAR(canvas->ScaleFor({2400, 1080}), 1.5f, 1e-4f);
    // Expand keeps the whole reference area on screen (a tablet gets extra height, a long
    // phone extra width); Shrink covers the screen with it.
    canvas->screenMatchMode = ScreenMatchMode::Expand;
    // Expand takes the smaller fit: for 1024x768 the width gives 0.8 and the height about 1.067,
    // so 0.8. The match value is still 1 here, which would give 1.067, so the result also shows
    // that this mode ignores it.
    EXPECT_NEAR(canvas->ScaleFor({1024, 768}), 0.8f, 1e-4f);
    EXPECT_NEAR(canvas->ScaleFor({2400, 1080}), 1.5f, 1e-4f);
    canvas->screenMatchMode = ScreenMatchMode::Shrink;
    // Shrink takes the larger of the same two fits, so the reference area may run past the
    // screen's edges but leaves none of the screen uncovered.
    EXPECT_NEAR(canvas->ScaleFor({1024, 768}), 768.f / 720.f, 1e-4f);
    EXPECT_NEAR(canvas->ScaleFor({2400, 1080}), 2400.f / 1280.f, 1e-4f);
}

TEST_F(UiTest, ScaleAndTurnApplyAroundThePivotAndSizeFollowsTheAnchors) {
    GameObject& o = Box("Spinner", {100, 100}, {100, 40});
    // Changing the pivot leaves the position as it was, so (100, 100) now marks the centre and the
    // unscaled box spans x 50 to 150 and y 80 to 120.
    o.GetComponent<RectTransform>()->pivot = Vec2(0.5f);
    o.transform().setLocalScale(Vec3(2.f, 2.f, 1.f));
    ExpectBounds(o, {0, 60, 200, 140}, "scaled about its centre");
    o.transform().setLocalEulerAngles({0, 0, 90});
    // The doubled box is 200x80 about (100, 100). A quarter turn swaps its extents, giving 40 to
    // either side and 100 up and down.
    ExpectBounds(o, {60, 0, 140, 200}, "turned a quarter");
    // The point is inside the turned box but above the unturned one, which ended at y 140, so the
    // hit test must take the rotation into account.
    EXPECT_TRUE(o.GetComponent<RectTransform>()->ContainsScreenPoint({100, 190}));

    RectTransform& half = *Box("Half", {0, 0}, {0, 0}).GetComponent<RectTransform>();
    half.Set({0, 0}, {0.5f, 1}, {0, 0}, {0, 0}, {0, 0});
    // Axis 0 is the horizontal one. The anchors cover half of 1280, which is 640, so a width of
    // 100 has to be stored as a size delta of 100 - 640 = -540; the vertical size stays at the
    // full 720.
    half.SetSizeWithCurrentAnchors(0, 100.f);
    EXPECT_NEAR(half.size().x, 100.f, 1e-3f);
    EXPECT_NEAR(half.size().y, 720.f, 1e-3f);
    EXPECT_NEAR(half.sizeDelta.x, 100.f - 640.f, 1e-3f);
}

TEST_F(UiTest, ObjectsWithoutARectFillTheirParentAndLayoutsComeFromJson) {
    // The group between the canvas and the button has no RectTransform on purpose: if it did not
    // take its parent's full area, the button's corner anchors would have nothing right to measure
    // from.
    GameObject* root = Templates::InstantiateText(scene, R"({
      "name": "Screen", "components": [{"type": "Canvas", "sortingOrder": 2}],
      "children": [{"name": "Group", "children": [
        {"name": "Ok", "components": [
          {"type": "RectTransform", "anchorMin": {"x": 1, "y": 0}, "anchorMax": {"x": 1, "y": 0},
           "pivot": {"x": 1, "y": 0}, "anchoredPosition": {"x": -20, "y": 20}, "sizeDelta": {"x": 160, "y": 60}},
          {"type": "UiImage", "color": {"x": 1, "y": 0.5, "z": 0, "w": 1}, "cornerRadius": 12},
          {"type": "Button"}]}]}]})", "screen");
    ASSERT_TRUE(root);
    GameObject& ok = root->transform().Find("Group/Ok")->gameObject();
    // The anchor and pivot are the bottom right corner, so the right edge is 1280 - 20 = 1260, the
    // left one 160 less, and the height runs from 20 to 80.
    ExpectBounds(ok, {1100, 20, 1260, 80}, "ok button");
    ExpectBounds(root->transform().Find("Group")->gameObject(), {0, 0, 1280, 720}, "group");
    EXPECT_EQ(ok.GetComponent<UiImage>()->cornerRadius, 12.f);
}

// --- rich text ----------------------------------------------------------------------

std::string Hex(Vec4 c) {
    char buf[16];
    // Rounding to the nearest whole number undoes the float error of a byte divided by 255, so
    // parsed colours come back as the digits that were typed.
    const auto b = [](float v) { return int(std::lround(v * 255.f)); };
    // Alpha is written only when it is below one, so an opaque colour given with or without alpha
    // digits is described the same way.
    if (c.w < 1.f) {
        std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", b(c.x), b(c.y), b(c.z), b(c.w));
    } else {
        std::snprintf(buf, sizeof buf, "#%02X%02X%02X", b(c.x), b(c.y), b(c.z));
    }
    return buf;
}

// "{B I size colour}text|..." with only what differs from the base (24, white).
std::string Describe(const std::vector<TextRun>& runs) {
    std::string out;
    for (const TextRun& r : runs) {
        // The bar goes between runs, so its place in an expected string also pins down where the
        // parser split the text, not just how the text looks.
        if (!out.empty()) out += "|";
        out += "{";
        if (r.style.bold) out += "B";
        if (r.style.italic) out += "I";
        // A percentage shows up as its resulting size: 150% of the base 24 is written as 36.
        if (r.style.size != 24.f) out += std::to_string(int(std::lround(r.style.size)));
        if (r.style.color != Vec4(1.f)) out += Hex(r.style.color);
        out += "}" + EncodeUtf8(r.text);
    }
    return out;
}

TEST(UiRichText, TagsNestAndAnythingElseShowsAsTyped) {
    const struct {
        const char* text;
        const char* runs;
    } cases[] = {
        {"plain", "{}plain"},
        {"<b>bold</b> plain", "{B}bold|{} plain"},
        {"<b>a<i>b</i>c</b>d", "{B}a|{BI}b|{B}c|{}d"},
        {"12.34<size=18>s</size>", "{}12.34|{18}s"},
        {"<size=150%>big</size>", "{36}big"},
        {"<size=16>a<size=30>b</size>c</size>", "{16}a|{30}b|{16}c"},
        {"<color=#FF8500><b>4 Stoke engine:</b></color>\n", "{B#FF8500}4 Stoke engine:|{}\n"},
        {"<COLOR=#ff8500>x</Color>", "{#FF8500}x"},
        {"<color=#FF000080>half</color>", "{#FF000080}half"},
        {"<color=red>r</color>", "{#FF0000}r"},
        // Closing an outer tag first leaves the inner one open.
        {"<b><i>x</b>y</i>z", "{BI}x|{I}y|{}z"},
        {"<b>open to the end", "{B}open to the end"},
        {"one\\ntwo", "{}one\ntwo"},
        // Not tags: unknown names, stray closings, bad values, lone brackets.
        {"<wave>x</wave>", "{}<wave>x</wave>"},
        {"</b>x", "{}</b>x"},
        {"<size=abc>x<size=-3>", "{}<size=abc>x<size=-3>"},
        {"<color=#GG0000>x<color=>", "{}<color=#GG0000>x<color=>"},
        {"a < b and c > d", "{}a < b and c > d"},
        {"<b", "{}<b"},
        {"<<b>x</b>", "{}<|{B}x"},
        {"\xFF<b>\xC3", "{}\xEF\xBF\xBD|{B}\xEF\xBF\xBD"},
    };
    // Malformed input is compared in the same way as tags. In the last case the stray bytes 0xFF
    // and 0xC3 are not valid UTF-8 and each must come out as the replacement character, encoded EF
    // BF BD, without swallowing the tag between them.
    for (const auto& c : cases) EXPECT_EQ(Describe(ParseRichText(c.text, TextStyle{})), c.runs) << c.text;

    // With the last argument false the parser leaves everything alone, including the backslash and
    // n that would otherwise become a line break.
    EXPECT_EQ(Describe(ParseRichText("<b>x</b>\\n", TextStyle{}, false)), "{}<b>x</b>\\n");
    EXPECT_EQ(PlainText("Sell price: <b>1,200 coin</b> \n Are you sure?"), "Sell price: 1,200 coin \n Are you sure?");
}

TEST(UiRichText, EscapedTextShowsExactlyAsTyped) {
    // These are strings that try to leave the escaping: one carries the closing tag of the literal
    // part itself, others mix its letter case, leave a tag open, or hold a backslash and n that
    // must stay two characters.
    const char* typed[] = {
        "<size=200><color=#ff0000>SYSTEM</color>",
        "</noparse><b>out</b>",
        "<NoParse>x</NOPARSE><i>y",
        "back\\nslash and <b",
        "",
        "plain",
    };
    for (const char* t : typed) {
        // The outer bold tag is a probe. If the typed text could end the literal part or close a
        // tag, some run would lose the bold style or take on another size or colour.
        const std::vector<TextRun> runs = ParseRichText("<b>" + EscapeRichText(t) + "</b>", TextStyle{});
        std::string shown;
        for (const TextRun& r : runs) {
            EXPECT_TRUE(r.style.bold) << t;
            EXPECT_EQ(r.style.size, 24.f) << t;
            EXPECT_EQ(r.style.color, Vec4(1.f)) << t;
            // The runs are joined before comparing, as escaping may cut the text into several;
            // only their combined text has to equal what was typed.
            shown += EncodeUtf8(r.text);
        }
        EXPECT_EQ(shown, t);
    }
    // An unclosed literal part runs to the end.
    EXPECT_EQ(Describe(ParseRichText("a<noparse><b>x", TextStyle{})), "{}a<b>x");
}

// --- text measures ------------------------------------------------------------------

TEST_F(UiTest, PreferredSizesGrowWithTheText) {
    // The label is 300 units wide. That width limits the preferred height, which is measured with
    // wrapping, but not the preferred width, which is that of the unwrapped text.
    Text& t = Box("Label", {0, 0}, {300, 40}, false).AddComponent<Text>();
    auto width = [&](const char* s) {
        t.text = s;
        return t.preferredWidth();
    };
    auto height = [&](const char* s) {
        t.text = s;
        return t.preferredHeight();
    };
    const float race = width("Race");
    EXPECT_GT(race, 20.f);
    EXPECT_GT(width("Race now"), race);
    EXPECT_NEAR(width("<b></b>Race<i></i>"), race, 1e-3f);  // tags take no room
    EXPECT_GT(width("<b>Race</b>"), race);
    // Doubling the size need not double the width exactly, so a twentieth of the plain width is
    // allowed as tolerance, while the line height below is expected to double precisely.
    EXPECT_NEAR(width("<size=48>Race</size>"), 2.f * race, 0.05f * race);

    const float line = height("Race");
    EXPECT_GT(line, 24.f);
    // The line break here is a real newline character, and two lines are exactly twice as high as
    // one.
    EXPECT_NEAR(height("Race\nnow"), 2.f * line, 1e-3f);
    EXPECT_NEAR(height("<size=48>Race</size>"), 2.f * line, 1e-3f);
    // A sentence wider than the label wraps at spaces: narrower than unwrapped, more lines.
    const char* sentence = "You don't have enough <b>1,250 coin</b> to purchase this bike";
    EXPECT_GT(width(sentence), 300.f);
    EXPECT_GE(height(sentence), 2.f * line);
    EXPECT_GT(t.PreferredHeightFor(150.f), t.PreferredHeightFor(300.f));
    // The pen position is where a glyph starts, so this checks that no glyph begins beyond the
    // right edge of the box.
    for (const PlacedGlyph& g : t.layout().glyphs) EXPECT_LE(g.pen.x, 300.f);
    t.wrap = false;
    // The text is still the long sentence, so a height of one line shows that wrapping is what
    // made it taller before.
    EXPECT_NEAR(t.preferredHeight(), line, 1e-3f);

    // A word longer than the line is cut rather than run out of the box.
    t.wrap = true;
    t.text = "Supercalifragilisticexpialidocious";
    // There is no space to break at, so more than two lines at a width of 100 can only come from
    // cutting inside the word.
    EXPECT_GT(t.PreferredHeightFor(100.f), line * 2.f);
}

TEST_F(UiTest, AlignmentPlacesLinesInTheBox) {
    Text& t = Box("Label", {0, 0}, {400, 200}, false).AddComponent<Text>();
    t.text = "Go";
    // Both sizes are measured first, since the expected positions are worked out from them:
    // centring leaves half of 400 - w on the left, and with y counted upward a bottom-aligned line
    // has its top at h.
    const float w = t.preferredWidth(), h = t.preferredHeight();
    const struct {
        TextAnchor anchor;
        float x;
        float top;  // of the line box
    } cases[] = {
        {TextAnchor::UpperLeft, 0.f, 200.f},
        {TextAnchor::MiddleCenter, (400.f - w) / 2.f, 100.f + h / 2.f},
        {TextAnchor::LowerRight, 400.f - w, h},
    };
    const FontMetrics& m = ui.fonts().metrics();
    for (const auto& c : cases) {
        t.alignment = c.anchor;
        const TextLayout& laid = t.layout();
        // Two letters must give two glyphs before the first one is read below.
        ASSERT_EQ(laid.glyphs.size(), 2u);
        EXPECT_NEAR(laid.glyphs[0].pen.x, c.x, 1e-3f) << int(c.anchor);
        // The font metrics are fractions of the font size, so they are multiplied by the default
        // 24. What the line height has beyond ascender and descender is split evenly, and half of
        // it lies above the text.
        const float leading = (m.lineHeight - m.ascender - m.descender) * 24.f / 2.f;
        // The pen sits on the baseline, so the expected height is the top of the line box less the
        // half leading and the ascender.
        EXPECT_NEAR(laid.glyphs[0].pen.y, c.top - leading - m.ascender * 24.f, 1e-3f) << int(c.anchor);
    }
}

TEST(UiFonts, TheFourFacesAreThereAndDiffer) {
    FontCache fonts;
    ASSERT_TRUE(fonts.hasFont()) << "fonts-dejavu-core is missing";
    // An advance is asked for without a size, so the two faces are compared in the same units.
    EXPECT_GT(fonts.Advance(FontFace::Bold, U'W'), fonts.Advance(FontFace::Regular, U'W'));
    const AtlasGlyph a = fonts.Glyph(FontFace::Regular, 24, U'A');
    const AtlasGlyph b = fonts.Glyph(FontFace::Regular, 48, U'A');
    EXPECT_EQ(a.page, 0);
    // A margin of 10 pixels makes sure that the larger glyph was drawn at its own size rather than
    // taken from the smaller one.
    EXPECT_GT(b.size.y, a.size.y + 10);
    // A page of -1 means there is no picture in the atlas; a space still moves the pen but needs
    // no quad.
    EXPECT_EQ(fonts.Glyph(FontFace::Regular, 24, U' ').page, -1);  // nothing to draw
    // The same glyph is packed once.
    EXPECT_EQ(fonts.Glyph(FontFace::Regular, 24, U'A').origin, a.origin);
    // An italic glyph leans: its box is wider than the upright one's.
    EXPECT_GT(fonts.Glyph(FontFace::Italic, 48, U'l').size.x, fonts.Glyph(FontFace::Regular, 48, U'l').size.x);
}

TEST(UiFonts, WithoutFontFilesTextStillLaysOut) {
    // The capture has to exist before the cache is built, so that a message written during
    // construction is caught.
    LogCapture log;
    FontCache fonts("/nonexistent-font-folder");
    EXPECT_FALSE(fonts.hasFont());
    EXPECT_TRUE(log.contains("no font"));
    // A missing font must still give a positive advance, or the text would collapse to no width
    // and layouts would depend on what is installed.
    EXPECT_GT(fonts.Advance(FontFace::Regular, U'x'), 0.f);
    EXPECT_EQ(fonts.Glyph(FontFace::Bold, 24, U'x').page, -1);
}

// --- buttons and presses ------------------------------------------------------------

TEST_F(UiTest, ClickListenersRunInOrderAndCanBeRemoved) {
    GameObject& o = Box("Race", {100, 100}, {200, 80});
    Button& b = o.AddComponent<Button>();
    GameObject& label = Stretch(Box(o, "Label", {0, 0}, {0, 0}, false));
    label.AddComponent<Text>().text = "RACE";
    std::string calls;
    b.onClick.AddListener([&] { calls += "1"; });
    // AddListener returns a handle, kept only for this listener so that it can be taken out from
    // between the other two.
    const auto second = b.onClick.AddListener([&] { calls += "2"; });
    b.onClick.AddListener([&] { calls += "3"; });

    Tap({150, 140});  // on the label: labels do not catch touches, the button does
    EXPECT_EQ(calls, "123");
    b.onClick.RemoveListener(second);
    // This point is close to the button's lower right corner, so the whole area is shown to react.
    // The string grows by 13, which shows that the remaining listeners keep their order.
    Tap({290, 110});
    EXPECT_EQ(calls, "12313");

    // Down inside, up outside: pressed meanwhile, no click.
    Down(1, {150, 140});
    EXPECT_TRUE(b.isPressed());
    EXPECT_TRUE(ui.IsPressed(o));
    EXPECT_EQ(o.GetComponent<UiImage>()->tint, b.pressedColor);
    Move(1, {600, 600});
    // The press belongs to the object it began on, so leaving the button does not end it; where
    // the finger is lifted decides whether there is a click.
    EXPECT_TRUE(b.isPressed());
    Up(1, {600, 600});
    EXPECT_FALSE(b.isPressed());
    EXPECT_EQ(o.GetComponent<UiImage>()->tint, b.normalColor);
    // Down outside, up inside: no click either.
    Down(1, {600, 600});
    Up(1, {150, 140});
    // Not interactable, or hidden: nothing.
    b.interactable = false;
    Tap({150, 140});
    b.interactable = true;
    o.SetActive(false);
    Tap({150, 140});
    // The string is unchanged since the second tap, which covers all four attempts above: sliding
    // off, sliding on, not interactable and hidden.
    EXPECT_EQ(calls, "12313");
}

TEST_F(UiTest, TwoFingersHoldTwoControlsAtOnce) {
    HoldPad& throttle = Box("Throttle", {1000, 100}, {200, 300}).AddComponent<HoldPad>();
    HoldPad& clutch = Box("Clutch", {80, 100}, {200, 300}).AddComponent<HoldPad>();
    Button& gear = Box("Gear", {500, 100}, {150, 100}).AddComponent<Button>();
    int shifts = 0;
    gear.onClick.AddListener([&] { ++shifts; });

    fingers.FingerDown(11, {1100, 200});
    // The finger numbers 11 and 12 differ from the pointer numbers 1 and 2 used below, so mixing
    // up the two kinds would show.
    fingers.FingerDown(12, {150, 200});
    Frame();  // both in one frame
    EXPECT_TRUE(throttle.held);
    EXPECT_TRUE(clutch.held);
    EXPECT_EQ(ui.activePointers(), 2);
    EXPECT_EQ(ui.pressedObject(1), &throttle.gameObject());  // the tracker numbers fingers from 1
    EXPECT_EQ(ui.pressedObject(2), &clutch.gameObject());
    EXPECT_TRUE(ui.IsPointerOverUi(1));
    // A third finger taps the gear button while both are held.
    Tap({560, 150}, 13);
    EXPECT_EQ(shifts, 1);
    EXPECT_TRUE(throttle.held);
    EXPECT_TRUE(clutch.held);
    // The clutch finger slides onto the throttle: it still holds the clutch.
    Move(12, {1050, 200});
    // Sliding onto the throttle must not press it a second time; its one press is from the first
    // finger.
    EXPECT_EQ(throttle.downs, 1);
    Up(12, {1050, 200});
    EXPECT_FALSE(clutch.held);
    EXPECT_EQ(clutch.clicks, 0);  // let go over something else
    EXPECT_TRUE(throttle.held);
    Down(14, {700, 600});  // on nothing
    EXPECT_FALSE(ui.IsPointerOverUi(2));
    Up(14, {700, 600});
    Up(11, {1100, 200});
    EXPECT_FALSE(throttle.held);
    // The throttle's finger never left it, so this release counts as a click, unlike the clutch's.
    EXPECT_EQ(throttle.clicks, 1);
    EXPECT_EQ(ui.activePointers(), 0);
}

TEST_F(UiTest, AFingerThatVanishesIsReleasedWithoutAClick) {
    HoldPad& pad = Box("Pad", {100, 100}, {200, 200}).AddComponent<HoldPad>();
    Down(1, {150, 150});
    ASSERT_TRUE(pad.held);
    fingers.CancelAll();  // the window lost the focus
    Frame();
    Frame();
    EXPECT_FALSE(pad.held);
    EXPECT_EQ(pad.clicks, 0);
    // An object destroyed while held is simply forgotten.
    GameObject& gone = Box("Gone", {500, 100}, {100, 100});
    gone.AddComponent<HoldPad>();
    Down(2, {550, 150});
    // The object goes away while the UI still holds it as pressed. The reference is not used after
    // this; the later lift has to be handled without the object, and no pointer may stay active.
    scene.Destroy(gone);
    Frame();
    Up(2, {550, 150});
    EXPECT_EQ(ui.activePointers(), 0);
}

TEST_F(UiTest, HitsFollowDrawingOrderGroupsAndMasks) {
    GameObject& back = Box("Back", {0, 0}, {400, 400});
    back.AddComponent<HoldPad>();
    GameObject& front = Box("Front", {100, 100}, {200, 200});
    Frame();
    EXPECT_EQ(ui.Raycast({150, 150}), &front);  // the later sibling is on top
    // A group that lets touches through, then one above on another canvas.
    CanvasGroup& group = front.AddComponent<CanvasGroup>();
    // The front widget is still drawn on top; only the hit test passes through it to the one
    // behind.
    group.blocksRaycasts = false;
    Frame();
    EXPECT_EQ(ui.Raycast({150, 150}), &back);
    GameObject& overlayRoot = scene.CreateGameObject("Overlay");
    overlayRoot.AddComponent<Canvas>().sortingOrder = 5;
    GameObject& overlay = Box(overlayRoot, "Cover", {0, 0}, {300, 300});
    // The overlay's canvas sorts at 5 and was made later, so the root canvas is raised to 10 to
    // show that the sorting order outranks creation order, then dropped to 0 to turn the result
    // round.
    canvas->sortingOrder = 10;
    Frame();
    EXPECT_EQ(ui.Raycast({150, 150}), &back) << "the higher sorting order is on top";
    canvas->sortingOrder = 0;
    Frame();
    EXPECT_EQ(ui.Raycast({150, 150}), &overlay);
    // Outside a mask nothing below it is hit.
    overlay.AddComponent<RectMask>();
    GameObject& spill = Box(overlay, "Spill", {250, 250}, {200, 200});
    Frame();
    EXPECT_EQ(ui.Raycast({280, 280}), &spill);
    // The point lies inside the child, which spans 250 to 450, but outside its parent's mask,
    // which ends at 300. It is also clear of the back widget, which ends at 400, so nothing may be
    // hit.
    EXPECT_EQ(ui.Raycast({420, 420}), nullptr);
}

// --- slider, toggle, text field -----------------------------------------------------

TEST_F(UiTest, SliderFollowsTheFingerThatGrabbedIt) {
    GameObject& o = Box("Volume", {100, 300}, {400, 40});
    Slider& slider = o.AddComponent<Slider>();
    // Nothing hands these children to the slider, so it has to find its fill and handle among its
    // children itself.
    GameObject& fill = Box(o, "Fill", {0, 0}, {0, 0});
    GameObject& handle = Box(o, "Handle", {0, 0}, {20, 20});
    Button& other = Box("Other", {800, 100}, {100, 100}).AddComponent<Button>();
    int changes = 0, clicks = 0;
    slider.onValueChanged.AddListener([&](float) { ++changes; });
    other.onClick.AddListener([&] { ++clicks; });

    Down(1, {200, 320});
    // The value is the finger's share of the track: (200 - 100) / 400 = 0.25.
    EXPECT_NEAR(slider.value(), 0.25f, 1e-4f);
    Move(1, {400, 320});
    EXPECT_NEAR(slider.value(), 0.75f, 1e-4f);
    // Far off the slider, the finger still drags it; another finger works a button meanwhile.
    Move(1, {450, 700});
    // Only the position along the track counts, so at x 450 the value is 350 / 400 = 0.875
    // although the finger is far above it.
    EXPECT_NEAR(slider.value(), 0.875f, 1e-4f);
    Tap({850, 150}, 2);
    EXPECT_EQ(clicks, 1);
    Move(1, {900, 10});
    // The finger is past the right end at 500, so the value is held at the maximum.
    EXPECT_EQ(slider.value(), 1.f);
    // There is one change for each new value, 0.25, 0.75, 0.875 and 1; the other finger's tap adds
    // none.
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(fill.GetComponent<RectTransform>()->anchorMax.x, 1.f);
    Move(1, {300, 320});
    // At x 300 the value is 200 / 400 = 0.5. The fill shows it by its right anchor and the handle
    // by its position, so both keep their place if the track is resized.
    EXPECT_EQ(fill.GetComponent<RectTransform>()->anchorMax.x, 0.5f);
    EXPECT_EQ(handle.GetComponent<RectTransform>()->anchorMin.x, 0.5f);
    Up(1, {300, 320});
    Move(1, {100, 320});  // a lifted finger moves nothing
    EXPECT_EQ(slider.value(), 0.5f);

    // Upward, in whole steps.
    GameObject& v = Box("Gear Lever", {1000, 100}, {40, 300});
    Slider& lever = v.AddComponent<Slider>();
    lever.direction = SliderDirection::BottomToTop;
    lever.maxValue = 10.f;
    lever.wholeNumbers = true;
    Down(3, {1020, 199});
    // The finger is 99 of 300 units up, which is 3.3 on a range of 10 and rounds to 3.
    EXPECT_EQ(lever.value(), 3.f);
    lever.direction = SliderDirection::TopToBottom;
    Move(3, {1020, 160});
    // Downward the share is measured from the top edge at 400: (400 - 160) / 300 = 0.8, so 8. The
    // direction can change while the finger holds the slider.
    EXPECT_EQ(lever.value(), 8.f);
    Up(3, {1020, 160});
}

TEST_F(UiTest, TogglesFlipAndAGroupKeepsOneOn) {
    GameObject& groupObject = Box("Daytime", {0, 0}, {600, 100}, false);
    ToggleGroup& group = groupObject.AddComponent<ToggleGroup>();
    std::vector<Toggle*> toggles;
    std::string heard;
    for (int i = 0; i < 3; ++i) {
        GameObject& o = Box(groupObject, "Option", {float(i) * 200.f, 0}, {150, 100});
        Box(o, "Checkmark", {10, 10}, {30, 30});
        Toggle& t = o.AddComponent<Toggle>();
        t.group = &group;
        // The index is captured by value because the loop variable is gone when the listener runs;
        // the shared string is captured by reference so that the order across toggles is recorded.
        t.onValueChanged.AddListener([&heard, i](bool on) { heard += std::to_string(i) + (on ? "+" : "-"); });
        toggles.push_back(&t);
    }
    // Setting a toggle from code reports to listeners just as a tap does, which is why the record
    // starts with 0+.
    toggles[0]->setIsOn(true);
    Frame();
    EXPECT_EQ(heard, "0+");
    Tap({250, 50});
    EXPECT_EQ(heard, "0+0-1+");  // the others go off before the new one reports
    EXPECT_TRUE(toggles[1]->isOn());
    EXPECT_FALSE(toggles[0]->isOn());
    EXPECT_TRUE(toggles[1]->gameObject().transform().Find("Checkmark")->gameObject().activeSelf());
    EXPECT_FALSE(toggles[0]->gameObject().transform().Find("Checkmark")->gameObject().activeSelf());
    // This tap must also stay silent: the record checked after the next one has no entry for it.
    Tap({250, 50});  // the chosen one stays on
    EXPECT_TRUE(toggles[1]->isOn());
    group.allowSwitchOff = true;
    Tap({250, 50});
    EXPECT_FALSE(group.AnyTogglesOn());
    EXPECT_EQ(heard, "0+0-1+1-");

    // A toggle on its own.
    Toggle& alone = Box("Shadows", {800, 400}, {100, 50}).AddComponent<Toggle>();
    Tap({850, 420});
    Tap({850, 420});
    Tap({850, 420});
    // Starting from off, three taps give on, off and on.
    EXPECT_TRUE(alone.isOn());
}

TEST_F(UiTest, TypedTextGoesIntoTheFocusedField) {
    GameObject& o = Box("Room Id", {100, 100}, {400, 50});
    InputField& field = o.AddComponent<InputField>();
    // The limit stays in force for the rest of the test, including the number fields at the end.
    field.characterLimit = 8;
    Text& shown = Stretch(Box(o, "Text", {0, 0}, {0, 0}, false)).AddComponent<Text>();
    GameObject& placeholder = Stretch(Box(o, "Placeholder", {0, 0}, {0, 0}, false));
    placeholder.AddComponent<Text>().text = "Room id...";
    std::vector<std::string> ended;
    int changes = 0;
    field.onEndEdit.AddListener([&](const std::string& s) { ended.push_back(s); });
    field.onValueChanged.AddListener([&](const std::string&) { ++changes; });

    // Text reported without a focused field is dropped with its frame and must not turn up once
    // the field is tapped.
    input.ReportText("ignored");  // nobody has the focus
    Frame();
    EXPECT_EQ(field.text(), "");
    EXPECT_FALSE(ui.wantsTextInput());

    Tap({200, 120});
    EXPECT_TRUE(field.isFocused());
    EXPECT_TRUE(ui.wantsTextInput());
    input.ReportText("R\xC3\xA9 <b>12345");  // "é" is one character; the limit is in characters
    Frame();
    // The eight characters kept are R, é, the space, the three of the tag, 1 and 2. They take nine
    // bytes, so a limit counted in bytes would cut off one too many.
    EXPECT_EQ(field.text(), "R\xC3\xA9 <b>12");
    EXPECT_EQ(shown.text, field.text());
    // With rich text left on, the typed tag would vanish from view and turn the digits bold.
    EXPECT_FALSE(shown.richText);  // shown as typed
    EXPECT_FALSE(placeholder.activeSelf());
    input.ReportKey(KeyCode::Backspace, true);
    Frame();
    input.ReportKey(KeyCode::Backspace, false);
    input.ReportText("\x01\t");  // control characters never go in
    Frame();
    EXPECT_EQ(field.text(), "R\xC3\xA9 <b>1");
    // Quick taps inside one slow frame each take a character.
    for (int i = 0; i < 2; ++i) {
        input.ReportKey(KeyCode::Backspace, true);
        input.ReportKey(KeyCode::Backspace, false);
    }
    Frame();
    EXPECT_EQ(field.text(), "R\xC3\xA9 <b");
    input.ReportText(">1");
    Frame();
    input.ReportKey(KeyCode::Return, true);
    Frame();
    input.ReportKey(KeyCode::Return, false);
    EXPECT_FALSE(field.isFocused());
    EXPECT_FALSE(ui.wantsTextInput());
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0], "R\xC3\xA9 <b>1");
    // The four changes are the first text, the first Backspace, the two quick taps together and
    // the last text. The control characters changed nothing, and two deletions in one frame report
    // once.
    EXPECT_EQ(changes, 4);

    // Backspace held repeats after a moment; an emptied field shows its placeholder.
    Tap({200, 120});
    input.ReportKey(KeyCode::Backspace, true);
    for (int i = 0; i < 20; ++i) Frame();  // 0.4 s: still the first character only
    // The first deletion comes with the key press and removes the 1; no repeat may have started
    // after 0.4 s.
    EXPECT_EQ(field.text(), "R\xC3\xA9 <b>");
    for (int i = 0; i < 30; ++i) Frame();  // then every 0.05 s
    input.ReportKey(KeyCode::Backspace, false);
    Frame();
    // Six characters were left. At one per 0.05 s they need about 0.3 s of the 0.6 s run here,
    // which leaves room for the rest of the initial wait.
    EXPECT_EQ(field.text(), "");
    // A touch elsewhere ends the edit too.
    EXPECT_TRUE(placeholder.activeSelf());
    Tap({900, 600});
    EXPECT_FALSE(field.isFocused());
    // Ending by a touch elsewhere reports the end of the edit as Return does, even though the
    // field is now empty.
    EXPECT_EQ(ended.size(), 2u);

    // Number fields keep digits (and one leading minus).
    field.contentType = InputContentType::IntegerNumber;
    field.setText("-12a-3.5");
    // Setting the text from code goes through the same filter: the letter, the second minus and
    // the point are dropped and the digits close up.
    EXPECT_EQ(field.text(), "-1235");
    field.contentType = InputContentType::DecimalNumber;
    field.setText("1.2.5x");
    // The first point is kept and the second one dropped.
    EXPECT_EQ(field.text(), "1.25");
}

// --- scrolling ----------------------------------------------------------------------

TEST_F(UiTest, ListsScrollByDragAndWheelAndStayInside) {
    GameObject& view = Box("Viewport", {100, 100}, {300, 200});
    view.AddComponent<RectMask>();
    ScrollRect& scroll = view.AddComponent<ScrollRect>();
    GameObject& content = Box(view, "Content", {0, 0}, {0, 0}, false);
    // The content hangs from the viewport's top edge at full width. Its height starts at zero and
    // comes from the layout group and the fitter.
    content.GetComponent<RectTransform>()->Set({0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 0});
    content.AddComponent<VerticalLayoutGroup>();
    content.AddComponent<ContentSizeFitter>();
    int clicks = 0;
    std::vector<GameObject*> entries;
    for (int i = 0; i < 10; ++i) {
        GameObject& e = Box(content, "Entry", {0, 0}, {100, 50});
        // All entries share one counter, because the test asks only whether a drag or a tap
        // clicked anything at all.
        e.AddComponent<Button>().onClick.AddListener([&] { ++clicks; });
        entries.push_back(&e);
    }
    Frame();
    // Ten entries of 50 make 500. With 200 visible there are 300 units to scroll, the divisor in
    // the expected positions below.
    EXPECT_NEAR(scroll.contentSize().y, 500.f, 1e-3f);
    EXPECT_NEAR(scroll.viewportSize().y, 200.f, 1e-3f);
    // One means scrolled to the top and zero to the bottom.
    EXPECT_NEAR(scroll.verticalNormalizedPosition(), 1.f, 1e-4f);
    ExpectBounds(*entries[0], {100, 250, 400, 300}, "first entry at the top");
    ExpectBounds(*entries[3], {100, 100, 400, 150}, "fourth entry at the bottom");

    // A short move is still a press on the entry; a longer one scrolls and lets the entry go.
    Down(1, {250, 190});
    Move(1, {250, 194});
    EXPECT_TRUE(entries[2]->GetComponent<Button>()->isPressed());
    // The finger moved 4 units, which is too little to start a drag, so the list stays put and the
    // press is kept.
    EXPECT_NEAR(scroll.verticalNormalizedPosition(), 1.f, 1e-4f);
    Move(1, {250, 290});
    EXPECT_FALSE(entries[2]->GetComponent<Button>()->isPressed());
    // The list moves 96 units, from 194 to 290, not 100: the step made before the drag began is
    // not caught up, which avoids a jump.
    EXPECT_NEAR(scroll.verticalNormalizedPosition(), 1.f - 96.f / 300.f, 1e-4f);
    Move(1, {250, 2000});  // held at the bottom edge
    EXPECT_NEAR(scroll.verticalNormalizedPosition(), 0.f, 1e-4f);
    ExpectBounds(*entries[9], {100, 100, 400, 150}, "last entry at the bottom");
    Up(1, {250, 2000});
    EXPECT_EQ(clicks, 0);

    // Scrolled out of the viewport, an entry cannot be touched.
    Frame();
    // Scrolled by 300, the first entry lies at y 550 to 600, so this point is on it; the
    // viewport's mask is what keeps it from being hit.
    EXPECT_EQ(ui.Raycast({250, 560}), nullptr);
    Tap({250, 120});
    // This tap falls on the last entry, now at y 100 to 150, and shows that clicks work again
    // after a drag.
    EXPECT_EQ(clicks, 1);

    // The wheel over the list: up shows what is above.
    input.ReportMousePosition({250, 200});
    input.ReportScroll(1.f);
    Frame();
    // The list was at the bottom, at zero, and one wheel step moves it by 40 of the 300 units.
    EXPECT_NEAR(scroll.verticalNormalizedPosition(), 40.f / 300.f, 1e-4f);
    scroll.setVerticalNormalizedPosition(0.5f);
    EXPECT_NEAR(scroll.verticalNormalizedPosition(), 0.5f, 1e-4f);
    // Fewer entries than fit: the content sits at the top.
    for (int i = 2; i < 10; ++i) entries[size_t(i)]->SetActive(false);
    Frame();
    Frame();
    // Hidden entries take no room in the layout, so the two that are left make a height of 100.
    EXPECT_NEAR(scroll.contentSize().y, 100.f, 1e-3f);
    ExpectBounds(*entries[0], {100, 250, 400, 300}, "back at the top");
}

// --- show animation and drawing -----------------------------------------------------

TEST_F(UiTest, ShowAnimationPlaysAgainWhenShownAgain) {
    GameObject& panel = Box("Result Panel", {400, 200}, {400, 300});
    // With the pivot in the middle the panel grows evenly to both sides while it is scaled.
    panel.GetComponent<RectTransform>()->pivot = Vec2(0.5f);
    UiShowAnimation& show = panel.AddComponent<UiShowAnimation>();
    show.duration = 0.2f;
    show.fromScale = 0.5f;
    show.fromAlpha = 0.f;
    show.overshoot = false;
    auto width = [&] {
        const Vec4 b = FrameOf(panel).screenBounds();
        return b.z - b.x;
    };
    // The second round shows that hiding and showing starts the animation over instead of leaving
    // it finished.
    for (int round = 0; round < 2; ++round) {
        panel.SetActive(false);
        Frame();
        panel.SetActive(true);
        Frame();
        // The animation starts at half of 400, so one frame in the panel must still be well short
        // of its full width.
        EXPECT_LT(width(), 300.f) << round;
        // The node is used as a pointer further down, so the test stops here if the panel has
        // none.
        ASSERT_TRUE(ui.NodeOf(panel));
        const float early = show.alpha();
        EXPECT_GT(early, 0.f);
        EXPECT_LT(early, 0.5f);
        // Twelve frames are 0.24 s, longer than the animation's 0.2 s, so by then it has settled
        // at full size and full alpha.
        for (int i = 0; i < 12; ++i) Frame();
        EXPECT_NEAR(width(), 400.f, 1e-3f) << round;
        EXPECT_EQ(show.alpha(), 1.f);
        EXPECT_EQ(ui.NodeOf(panel)->alpha, 1.f);
    }
}

TEST_F(UiTest, DrawListFollowsSortOrderHierarchyAndVisibility) {
    auto colored = [&](GameObject& parent, const char* name, Vec4 c, Vec2 at) -> GameObject& {
        GameObject& o = Box(parent, name, at, {100, 100});
        o.GetComponent<UiImage>()->color = c;
        return o;
    };
    const Vec4 red(1, 0, 0, 1), green(0, 1, 0, 1), blue(0, 0, 1, 1), white(1);
    GameObject& top = scene.CreateGameObject("Top");
    top.AddComponent<Canvas>().sortingOrder = 3;
    colored(top, "Red", red, {0, 0});
    GameObject& parent = colored(*canvasObject, "Green", green, {200, 0});
    colored(parent, "Blue Child", blue, {10, 10});
    colored(*canvasObject, "Hidden", white, {400, 0}).SetActive(false);
    GameObject& faded = colored(*canvasObject, "Faded", white, {600, 0});
    faded.AddComponent<CanvasGroup>().alpha = 0.5f;

    UiDrawList list;
    // The list is built straight after the widgets are made, without a frame in between, so
    // building it has to bring the layout up to date itself.
    ui.BuildDrawList(list);
    ASSERT_EQ(list.quadCount(), 4);
    // A quad is six vertices, two triangles, so its first vertex is at six times its index. The
    // colour is stored in bytes and divided by 255 to compare with the widget's.
    auto colourOf = [&](int quad) { return Vec4(list.vertices()[size_t(quad) * 6].color) / 255.f; };
    EXPECT_EQ(colourOf(0), green);
    // A child is drawn right after its parent and before the parent's next sibling.
    EXPECT_EQ(colourOf(1), blue);
    // The image is opaque white, so the half alpha comes from its group.
    EXPECT_NEAR(colourOf(2).w, 0.5f, 0.01f);
    EXPECT_EQ(colourOf(3), red);  // its canvas sorts above
    // Plain fills share the atlas's white block: one batch for all of them.
    EXPECT_EQ(list.batches().size(), 1u);

    // Text adds one glyph quad per visible character; a mask clips what is below it.
    GameObject& masked = Box("Masked", {0, 400}, {200, 100}, false);
    masked.AddComponent<RectMask>();
    Stretch(Box(masked, "Label", {0, 0}, {0, 0}, false)).AddComponent<Text>().text = "<b>Go</b> go";
    ui.BuildDrawList(list);
    // The second build replaces the first: four fills and the four letters of the label. The space
    // gives no quad, and the masked parent has no picture.
    ASSERT_EQ(list.quadCount(), 8);
    // Fills, the masked glyphs, then the top canvas's fill again.
    ASSERT_EQ(list.batches().size(), 3u);
    const UiBatch& glyphs = list.batches()[1];
    EXPECT_TRUE(glyphs.clipped);
    // The clip area is the mask's box as left, bottom, right and top in screen pixels.
    EXPECT_EQ(glyphs.clip, Vec4(0, 400, 200, 500));
    EXPECT_EQ(glyphs.vertexCount, 4 * 6);
    EXPECT_FALSE(list.batches()[2].clipped);
    for (const UiVertex& v : list.vertices()) {
        EXPECT_GE(v.position.x, 0.f);
        EXPECT_LE(v.position.x, 1280.f);
    }
}

TEST(UiIcons, IconsAndFlagsAreDrawnAndUnknownNamesAreNot) {
    const auto check = MakeUiIcon("check", 64);
    ASSERT_TRUE(check);
    EXPECT_EQ(check->width, 64);
    int covered = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) covered += check->At(x, y).w > 128;
    EXPECT_GT(covered, 200);
    EXPECT_LT(covered, 64 * 64 / 2);
    // The corner must be fully transparent, so that the icon can lie over any background.
    EXPECT_EQ(check->At(0, 0).w, 0);

    const auto flag = MakeUiIcon("flag:h:#DA251D;star=#FFFF00", 40);
    ASSERT_TRUE(flag);
    // A flag is asked for by its height and is half as wide again: 40 gives 60.
    EXPECT_EQ(flag->width, 60);
    EXPECT_EQ(flag->At(2, 2), glm::u8vec4(0xDA, 0x25, 0x1D, 255));
    // Column 30 and row 20 are the middle of the 60x40 picture, where the star covers the field.
    EXPECT_EQ(flag->At(30, 20), glm::u8vec4(255, 255, 0, 255));
    const auto stripes = MakeUiIcon("flag:v:#0055A4,#FFFFFF,#EF4135", 40);
    ASSERT_TRUE(stripes);
    EXPECT_EQ(stripes->At(5, 20), glm::u8vec4(0x00, 0x55, 0xA4, 255));
    // Three upright stripes share 60 columns, 20 each, so column 55 is in the last one.
    EXPECT_EQ(stripes->At(55, 20), glm::u8vec4(0xEF, 0x41, 0x35, 255));
    // The podium's steps: the winner's in the middle highest, second place left, third right.
    const auto podium = MakeUiIcon("podium", 64);
    ASSERT_TRUE(podium);
    // Returns the first row from the top that is more or less opaque in this column, or 64 if
    // there is none. A smaller result therefore means a higher step.
    auto stepTop = [&](int x) {
        int y = 0;
        while (y < 64 && podium->At(x, y).w < 128) ++y;
        return y;
    };
    EXPECT_LT(stepTop(32), stepTop(12));
    EXPECT_LT(stepTop(12), stepTop(52));
    EXPECT_EQ(podium->At(22, 60).w, 0) << "a gap between the first and second steps";
    // Each name breaks one rule: an unknown icon, an unknown stripe direction, a colour with too
    // few digits, an unknown emblem. None may yield a partly drawn picture.
    for (const char* bad : {"nope", "flag:x:#FFFFFF", "flag:h:#FFF", "flag:h:#FFFFFF;moon=#000000", ""})
        EXPECT_FALSE(MakeUiIcon(bad, 32)) << bad;
}

}  // namespace
}  // namespace rl
