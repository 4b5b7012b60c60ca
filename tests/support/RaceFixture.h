#pragma once
// A race on the real race scene and content, headless: the race screen has spawned the track
// and the riders stand on the line waiting for the fight button.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/LocalRace.h"
#include "physics/XeController.h"
#include "physics/XeControllerSettingSO.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/Templates.h"
#include "race/AiController.h"
#include "race/GameController.h"
#include "race/GamePlayCanvasManager.h"
#include "race/PlayerController.h"
#include "support/TempFolder.h"

namespace rl::test {

constexpr float kFrame = 1.f / 60.f;  // the headless frame

class RaceFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SetDataFolderOverride(data_.path());
        Resources::Clear();
        Templates::Clear();
        Random::InitState(7);
    }
    void TearDown() override {
        Resources::Clear();
        Templates::Clear();
        SetDataFolderOverride({});
    }

    // The race scene with the riders on the line, waiting for the fight button.
    void Prepare(LocalRaceSetup setup = {}) {
        if (setup.trackIndex < 0) setup.trackIndex = 0;
        if (setup.daytime < 0) setup.daytime = 0;
        std::string error;
        ASSERT_TRUE(PrepareLocalRace(*scene_, setup, error)) << error;
        for (int i = 0; i < 120 && !(PlayerController::Instance && screen()->isPlaying); ++i) scene_->Tick(kFrame);
        ASSERT_NE(PlayerController::Instance, nullptr);
        ASSERT_EQ(game()->gameControllerState, GameControllerState::ReadyToPlay);
    }
    void Run(float seconds) {
        for (int i = 0, n = int(std::lround(seconds / kFrame)); i < n; ++i) scene_->Tick(kFrame);
    }
    template <class Done>
    bool RunUntil(Done done, float limitSeconds) {
        for (int i = 0, n = int(limitSeconds / kFrame); i < n; ++i) {
            if (done()) return true;
            scene_->Tick(kFrame);
        }
        return done();
    }

    static GameController* game() { return GameController::Instance; }
    static GamePlayCanvasManager* screen() { return GamePlayCanvasManager::Instance; }
    static PlayerController* player() { return PlayerController::Instance; }
    static XeController& xe() { return *player()->Out_XeController(); }
    static AiController* ai() { return AiController::Instance; }

    // The next frame's fall check fires whatever the wheelie angle is.
    static void ForceFallAt(float speed) {
        auto settings = XeControllerSettingSO::GetLocalFile();
        const float angle = settings->FalldownAngle;
        settings->FalldownAngle = -1000.f;
        xe().currentSpeed = speed;
        player()->Update();
        settings->FalldownAngle = angle;
    }

    void Fresh() {
        scene_.reset();
        scene_ = std::make_unique<Scene>();
    }

    test::TempFolder data_;
    std::unique_ptr<Scene> scene_ = std::make_unique<Scene>();
};

}  // namespace rl::test
