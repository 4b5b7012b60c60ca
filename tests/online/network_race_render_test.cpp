// The online race drawn: under Xvfb the race with the other player's bike on the strip beside
// the own one, then the online result panel with both riders' cards. (Runs with the other
// Render* tests under xvfb-run; the pictures go to $REVLINE_TEST_SHOTS when it is set.)
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "online/NetRaceFixture.h"
#include "platform/render/Image.h"
#include "platform/render/Renderer.h"
#include "platform/window/Window.h"

namespace rl {
namespace {

class RenderNetworkRace : public test::NetRaceFixture {
protected:
    static constexpr int kWidth = 640, kHeight = 360;
    static void SetUpTestSuite() {
        WindowOptions o;
        o.title = "RevLine online race render test";
        o.width = kWidth;
        o.height = kHeight;
        o.hidden = true;
        o.resizable = false;
        window_ = Window::Open(o, &openError_);
    }
    static void TearDownTestSuite() { window_.reset(); }
    void SetUp() override {
        if (!window_) {
            if (std::getenv("REVLINE_REQUIRE_DISPLAY")) FAIL() << "no window could be opened: " << openError_;
            GTEST_SKIP() << "no display to render on (" << openError_ << "); run under xvfb-run";
        }
        NetRaceFixture::SetUp();
    }
    void TearDown() override {
        if (scene_) scene_->System<Renderer>().Detach();
        NetRaceFixture::TearDown();
    }

    // A few frames drawn, the last one's picture kept when asked for; how many colours it has.
    // (Only these frames are drawn: the software renderer is slow.)
    size_t Shot(const std::string& name) {
        Renderer& renderer = scene_->System<Renderer>();
        EXPECT_TRUE(renderer.Attach(*window_));
        Frames(3);
        const Image image = renderer.ReadPixels();
        renderer.Detach();
        if (const char* dir = std::getenv("REVLINE_TEST_SHOTS")) SavePng(image, std::string(dir) + "/" + name + ".png");
        std::set<uint32_t> colours;
        for (int y = 0; y < image.height; y += 2)
            for (int x = 0; x < image.width; x += 2) {
                const auto p = image.At(x, y);
                colours.insert(uint32_t(p.x) << 16 | uint32_t(p.y) << 8 | p.z);
            }
        return colours.size();
    }

    static inline std::unique_ptr<Window> window_;
    static inline std::string openError_;
};

TEST_F(RenderNetworkRace, TheOtherRiderOnTheStripAndTheResultPanel) {
    useRaceScreen_ = true;
    Prepare(true, "Rival <b>Bot</b>");
    ASSERT_TRUE(peer_->SetCustomProperties({{NetworkGameController::kReadyProperty, true}}));
    Frames(6);
    // The other rider a little ahead in its lane, as its owner reports.
    const Transform* lane = game()->trackItemSetting->OcSpawnTransform;
    const Vec3 ahead = lane->position() + Vec3(0.f, 0.f, 3.f);
    for (int i = 0; i < 12; ++i) {
        peer_->WriteTransform(otherRiderView_, ahead, lane->rotation());
        peer_->WriteStream(otherRiderView_, {true, true, 0.5f, false, 0.6f, 0.f, 1.f, 0.f});
        Frame();
    }
    EXPECT_NEAR(copy()->transform().position().z, ahead.z, 0.2f);
    EXPECT_GT(Shot("online-race"), 1500u) << "a flat or empty picture";

    game()->Fight();
    Run(9.f);
    OtherFinishes(8.6f);
    Frames(2);
    SceneFinishes(8.1f);
    ASSERT_TRUE(FramesUntil([&] { return game()->resultCalculated(); }, 3.f));
    Run(1.f);  // the panel's appearing animation
    EXPECT_GT(Shot("online-result"), 300u);
}

}  // namespace
}  // namespace rl
