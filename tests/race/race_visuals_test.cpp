// A race that shows nothing (the sim tools, the benchmarks) rides without the bikes' and riders'
// visuals, the track's meshes and the chase camera, and rides exactly the race a shown one rides.
#include <gtest/gtest.h>

#include <optional>

#include "app/LocalRace.h"
#include "physics/XeController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/core/Templates.h"
#include "platform/core/Transform.h"
#include "platform/render/MeshRenderer.h"
#include "presentation/GameplayCameraController.h"
#include "presentation/TPScamera_Controller.h"
#include "presentation/XeSkinLoader.h"
#include "race/AiController.h"
#include "race/PlayerController.h"
#include "support/RaceFixture.h"

namespace rl {
namespace {

using test::kFrame;

class RaceVisuals : public test::RaceFixture {
protected:
    // What a race from the line to the player's finish came to.
    struct Ridden {
        std::optional<double> playerFinish, aiFinish;
        Vec3 playerAt{0.f}, aiAt{0.f};
        float playerSpeed = 0.f;
        bool playerSkin = false, aiSkin = false;
        size_t meshes = 0;
        float cameraTravel = 0.f;  // how far the chase camera went during the race
    };

    static size_t Meshes(const Scene& scene) {
        size_t n = 0;
        for (GameObject* root : scene.roots()) n += root->GetComponentsInChildren<MeshRenderer>(true).size();
        return n;
    }
    static Vec3 CameraAt() {
        GameplayCameraController* cameras = GameplayCameraController::Instance;
        return cameras && cameras->backCameraController ? cameras->backCameraController->cameraTransform().position()
                                                        : Vec3(0.f);
    }

    Ridden RideOnce(bool culled) {
        Fresh();
        Resources::Clear();
        Templates::Clear();
        Random::InitState(7);
        scene_->setPresentationCulled(culled);
        Ridden r;
        LocalRaceSetup setup;
        setup.missionIndex = 1;
        Prepare(setup);
        if (HasFatalFailure()) return r;
        r.playerSkin = player()->skinSetting != nullptr && player()->xeSkinLoader->xeSkin != nullptr;
        r.aiSkin = ai() && ai()->skinSetting != nullptr && ai()->xeSkinLoader->xeSkin != nullptr;
        r.meshes = Meshes(*scene_);
        const Vec3 cameraStart = CameraAt();
        RaceDriver& driver = scene_->CreateGameObject("Race Driver").AddComponent<RaceDriver>();
        RunUntil([&] { return driver.playerFinish && driver.aiFinish; }, 60.f);
        r.cameraTravel = glm::length(CameraAt() - cameraStart);
        r.playerFinish = driver.playerFinish;
        r.aiFinish = driver.aiFinish;
        r.playerAt = player()->transform().position();
        r.playerSpeed = xe().currentSpeed;
        if (ai()) r.aiAt = ai()->transform().position();
        return r;
    }
};

TEST_F(RaceVisuals, AnUnseenRaceHasNoVisualsOrCameraWorkAndRidesTheSameRace) {
    const Ridden shown = RideOnce(false);
    const Ridden unseen = RideOnce(true);
    EXPECT_TRUE(shown.playerSkin);
    EXPECT_TRUE(shown.aiSkin);
    EXPECT_GT(shown.meshes, 100u);
    EXPECT_GT(shown.cameraTravel, 100.f);  // it followed the bike down the strip
    EXPECT_FALSE(unseen.playerSkin);
    EXPECT_FALSE(unseen.aiSkin);
    EXPECT_EQ(unseen.meshes, 0u);
    EXPECT_EQ(unseen.cameraTravel, 0.f);
    ASSERT_TRUE(shown.playerFinish.has_value());
    ASSERT_TRUE(shown.aiFinish.has_value());
    // The very same race: nothing the visuals do may reach the riding.
    EXPECT_EQ(unseen.playerFinish, shown.playerFinish);
    EXPECT_EQ(unseen.aiFinish, shown.aiFinish);
    EXPECT_EQ(unseen.playerAt, shown.playerAt);
    EXPECT_EQ(unseen.aiAt, shown.aiAt);
    EXPECT_EQ(unseen.playerSpeed, shown.playerSpeed);
}

}  // namespace
}  // namespace rl
