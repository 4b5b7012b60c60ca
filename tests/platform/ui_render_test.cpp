// The UI pass drawn for real by Mesa under Xvfb (skipped when there is no display): canvases
// over the 3D picture, text, icons and hidden objects.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Templates.h"
#include "platform/render/Camera.h"
#include "platform/render/Image.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiSystem.h"
#include "platform/window/Window.h"
#include "support/RenderWindowFixture.h"

namespace rl {
namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

class RenderUi : public test::RenderWindowFixture<kWidth, kHeight> {
protected:
    // A pixel by canvas position (1280x720 canvas units from the bottom left).
    static glm::u8vec4 At(const Image& image, int x, int canvasY) { return image.At(x, kHeight - 1 - canvasY); }
};

TEST_F(RenderUi, DemoScreenDrawsPanelsButtonsAndCrispTextOverTheScene) {
    ASSERT_TRUE(Templates::LoadScene(*scene_, "ui-demo"));
    const Image image = Frame(40);
    ASSERT_EQ(image.width, kWidth);

    // The dark panel at its left margin; the orange race button right of its label.
    const glm::u8vec4 panel = At(image, 40, 120);
    EXPECT_LT(int(panel.x) + panel.y + panel.z, 3 * 80) << "panel";
    const glm::u8vec4 race = At(image, 215, 377);
    EXPECT_GT(race.x, 200);
    EXPECT_GT(race.y, 90);
    EXPECT_LT(race.y, 170);
    EXPECT_LT(race.z, 60);
    // Above the panels the 3D picture shows through (the sky is not UI-dark).
    const glm::u8vec4 sky = At(image, 660, 710);
    EXPECT_GT(int(sky.x) + sky.y + sky.z, 3 * 120) << "sky";

    // The title's glyphs land on whole pixels: plenty of fully lit pixels, not a grey smear.
    int lit = 0, mid = 0;
    for (int y = 630; y < 680; ++y)
        for (int x = 200; x < 480; ++x) {
            const glm::u8vec4 p = At(image, x, y);
            const int v = std::min({int(p.x), int(p.y), int(p.z)});
            if (v > 235) ++lit;
            else if (v > 120) ++mid;
        }
    EXPECT_GT(lit, 1500);
    EXPECT_GT(lit, mid);

    const RenderStats& stats = renderer_->stats();
    EXPECT_GT(stats.uiQuads, 400);
    // Solid fills and text share the atlas; only pictures and masks start new batches.
    EXPECT_LT(stats.uiDrawCalls, stats.uiQuads / 5);
}

TEST_F(RenderUi, OnlyActiveWidgetsAreDrawnAndTheLaterOneIsOnTop) {
    GameObject& cam = scene_->CreateGameObject("Camera");
    cam.setTag("MainCamera");
    Camera& camera = cam.AddComponent<Camera>();
    camera.clearFlags = CameraClearFlags::SolidColor;
    camera.backgroundColor = Vec4(0.f, 0.f, 0.f, 1.f);
    GameObject& root = scene_->CreateGameObject("Canvas");
    root.AddComponent<Canvas>();
    auto box = [&](const char* name, Vec2 at, Vec2 size, Vec4 color) -> GameObject& {
        GameObject& o = scene_->CreateGameObject(name, &root.transform());
        o.AddComponent<RectTransform>().Set(Vec2(0.f), Vec2(0.f), Vec2(0.f), at, size);
        o.AddComponent<UiImage>().color = color;
        return o;
    };
    GameObject& red = box("Red", {100, 100}, {200, 200}, {1, 0, 0, 1});
    box("Blue", {200, 200}, {200, 200}, {0, 0, 1, 1});
    GameObject& round = box("Round", {600, 100}, {200, 200}, {0, 1, 0, 1});
    round.GetComponent<UiImage>()->cornerRadius = 100.f;  // a disc
    GameObject& label = box("Label", {900, 100}, {300, 80}, {0, 0, 0, 0});
    Text& text = label.AddComponent<Text>();
    text.text = "<size=48><b>GO</b></size>";
    text.color = Vec4(1.f, 1.f, 0.f, 1.f);

    Image image = Frame(2);
    EXPECT_EQ(At(image, 150, 150), glm::u8vec4(255, 0, 0, 255));
    EXPECT_EQ(At(image, 250, 250), glm::u8vec4(0, 0, 255, 255));  // the later sibling covers the first
    EXPECT_EQ(At(image, 700, 200), glm::u8vec4(0, 255, 0, 255));
    EXPECT_LT(At(image, 605, 105).y, 40) << "the disc's corner is cut away";
    int yellow = 0;
    for (int y = 100; y < 180; ++y)
        for (int x = 900; x < 1200; ++x) yellow += At(image, x, y) == glm::u8vec4(255, 255, 0, 255);
    EXPECT_GT(yellow, 300);

    red.SetActive(false);
    image = Frame(1);
    EXPECT_LT(At(image, 150, 150).x, 40);
    EXPECT_EQ(At(image, 250, 250), glm::u8vec4(0, 0, 255, 255));
}

}  // namespace
}  // namespace rl
