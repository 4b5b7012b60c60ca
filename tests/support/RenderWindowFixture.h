#pragma once
// A hidden window of Width x Height shared by a suite's tests, and per test a fresh scene with the
// renderer attached. Without a display the tests are skipped (REVLINE_REQUIRE_DISPLAY makes
// that a failure); any error logged while a test runs fails it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/render/Image.h"
#include "platform/render/Renderer.h"
#include "platform/window/Window.h"

namespace rl::test {

template <int Width, int Height>
class RenderWindowFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = Width;
    static constexpr int kHeight = Height;

    static void SetUpTestSuite() {
        WindowOptions o;
        o.title = "RevLine render test";
        o.width = kWidth;
        o.height = kHeight;
        o.hidden = true;
        o.resizable = false;
        window_ = Window::Open(o, &openError_).release();
    }
    static void TearDownTestSuite() {
        delete window_;
        window_ = nullptr;
    }
    void SetUp() override {
        if (!window_) {
            if (std::getenv("REVLINE_REQUIRE_DISPLAY")) FAIL() << "no window could be opened: " << openError_;
            GTEST_SKIP() << "no display to render on (" << openError_ << "); run under xvfb-run";
        }
        log_ = std::make_unique<LogCapture>();
        scene_ = std::make_unique<Scene>();
        renderer_ = &scene_->System<Renderer>();
        ASSERT_TRUE(renderer_->Attach(*window_));
    }
    void TearDown() override {
        scene_.reset();
        if (log_) {
            for (const LogCapture::Line& line : log_->lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
        }
        log_.reset();
    }

    Scene& scene() { return *scene_; }
    Renderer& renderer() { return *renderer_; }
    Image Frame(int frames = 1) {
        scene_->RunFrames(frames, 1.f / 60.f);
        return renderer_->ReadPixels();
    }

    static inline Window* window_ = nullptr;
    static inline std::string openError_;
    std::unique_ptr<LogCapture> log_;
    std::unique_ptr<Scene> scene_;
    Renderer* renderer_ = nullptr;
};

}  // namespace rl::test
