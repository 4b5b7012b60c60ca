#pragma once
// The game's own menu scene, headless, in a fresh data folder: the play menu has opened and
// its mode selection is shown.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>

#include "app/UiScript.h"
#include "app/UiScriptPlayer.h"
#include "economy/SaveLoadSystem.h"
#include "frontend/CanvasManager.h"
#include "frontend/MessengerManager.h"
#include "frontend/PlayMainStateController.h"
#include "platform/core/DataFolder.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/Templates.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "support/TempFolder.h"

namespace rl::test {

class MenuFixture : public ::testing::Test {
protected:
    static constexpr float kMenuFrame = 1.f / 60.f;
    static constexpr const char* kPlay = "Menu Canvas/Play State Pannel/";
    static constexpr const char* kTop = "Menu Canvas/Top Pannel/";

    void SetUp() override {
        SetDataFolderOverride(data_.path());
        Resources::Clear();
        Templates::Clear();
        Random::InitState(11);
    }
    void TearDown() override {
        scene_.reset();
        Resources::Clear();
        Templates::Clear();
        SetDataFolderOverride({});
    }

    // Loads the menu scene and waits for the mode selection.
    void Open() {
        scene_ = std::make_unique<Scene>();
        ASSERT_TRUE(Templates::LoadScene(*scene_, "main"));
        // Opened: the state's delay has run out and its showroom is on.
        ASSERT_TRUE(RunUntil([&] {
            return CanvasManager::Instance && canvas().mainState == MainState::PlayState && Shown("Play State Camera Group") &&
                   Shown(std::string(kPlay) + "Select Mode");
        }, 3.f));
    }
    void Run(float seconds) {
        for (int i = 0, n = int(std::lround(seconds / kMenuFrame)); i < n; ++i) scene_->Tick(kMenuFrame);
    }
    template <class Done>
    bool RunUntil(Done done, float limitSeconds) {
        for (int i = 0, n = int(limitSeconds / kMenuFrame); i < n; ++i) {
            if (done()) return true;
            scene_->Tick(kMenuFrame);
        }
        return done();
    }

    // Replies over a real socket come by the wall clock, however fast the scene ticks: tick
    // with short sleeps until `done`, for at most `wallSeconds`.
    template <class Done>
    bool RunUntilDelivered(Done done, double wallSeconds = 10.0) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
        while (std::chrono::steady_clock::now() < end) {
            if (done()) return true;
            scene_->Tick(kMenuFrame);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }

    // Plays a script on the running scene as a player would; the exit code (a failure's message
    // goes to the test log).
    int Play(const std::string& text) {
        std::string error;
        auto script = ParseUiScript(text, "steps.txt", error);
        EXPECT_TRUE(script) << error;
        if (!script) return -1;
        UiScriptPlayer player(*scene_, std::move(*script), false);
        const int code = player.RunHeadless(kMenuFrame);
        EXPECT_EQ(player.message(), "");
        return code;
    }

    GameObject* Find(const std::string& path) const { return scene_->Find(path); }
    bool Shown(const std::string& path) const {
        const GameObject* o = Find(path);
        return o && o->activeInHierarchy();
    }
    std::string TextAt(const std::string& path) const {
        const GameObject* o = Find(path);
        const Text* t = o ? o->GetComponent<Text>() : nullptr;
        return t ? t->text : "<no text at " + path + ">";
    }
    // Whether a finger put down on the middle of the object reaches it (nothing lies over it).
    bool Reaches(const GameObject& control) {
        UiSystem& ui = scene_->System<UiSystem>();
        ui.UpdateLayout();
        const Vec4 b = FrameOf(control).screenBounds();
        for (GameObject* hit = ui.Raycast({(b.x + b.z) / 2, (b.y + b.w) / 2}); hit;
             hit = hit->transform().parent() ? &hit->transform().parent()->gameObject() : nullptr)
            if (hit == &control) return true;
        return false;
    }
    // A click on a visible button that a finger can reach, as the UI system gives it; then one frame.
    void Click(const std::string& path) {
        GameObject* o = Find(path);
        ASSERT_NE(o, nullptr) << path;
        Button* b = o->GetComponent<Button>();
        ASSERT_NE(b, nullptr) << path;
        ASSERT_TRUE(o->activeInHierarchy()) << path << " is hidden";
        ASSERT_TRUE(Reaches(*o)) << path << " lies under something else";
        b->onClick.Invoke();
        scene_->Tick(kMenuFrame);
    }
    // The same for a button met through a field; a hidden one (the garage's, today) is clicked
    // as code would.
    void Click(Button* b) {
        ASSERT_NE(b, nullptr);
        if (b->gameObject().activeInHierarchy()) {
            ASSERT_TRUE(Reaches(b->gameObject())) << b->gameObject().name() << " lies under something else";
        }
        b->onClick.Invoke();
        scene_->Tick(kMenuFrame);
    }

    static CanvasManager& canvas() { return *CanvasManager::Instance; }
    static PlayMainStateController& play() { return *PlayMainStateController::Instance; }
    static SaveLoadSystem& saves() { return *SaveLoadSystem::Instance; }
    static MessengerManager& boxes() { return *MessengerManager::Instance; }

    TempFolder data_;
    std::unique_ptr<Scene> scene_;
};

}  // namespace rl::test
