#pragma once
// The computer rider of a battle race. It rides the player's own bike with the player's
// ability levels and a random paint; its level only sets how long it waits before each
// up-shift. It sits on the line with the clutch pulled, blips during the lights, launches
// with a full over-rev, holds the throttle open, steers its wheelie and brakes after the
// finish. It falls and respawns like the player.
#include <memory>

#include "economy/AiProfile.h"
#include "economy/MissionItem.h"
#include "platform/core/Component.h"
#include "platform/core/SceneInstance.h"
#include "race/FalldownSettingSO.h"
#include "race/PlayerState.h"

namespace rl {

class GameObject;
class Rigidbody;
class SkinSetting;
class Transform;
class XeController;
class XeSkinLoader;

class AiController : public Component, public SceneInstance<AiController> {
    RL_COMPONENT(AiController)
public:
    static constexpr const char* kCrashBikeTemplate = "Game Play Object/AI Falldown Xe Object";
    static constexpr const char* kRagdollTemplate = "Game Play Object/AI Falldown Rag Doll Object";

    AiProfile aiProfile;
    MissionItem missionItem;
    Transform* spawnTransform = nullptr;
    Transform* FalldownRagdollInstanceTransform = nullptr;
    std::shared_ptr<FalldownSettingSO> falldownSettingSO;
    Rigidbody* rig = nullptr;
    XeSkinLoader* xeSkinLoader = nullptr;
    SkinSetting* skinSetting = nullptr;
    XeController* xeController = nullptr;
    PlayerState playerState = PlayerState::Initialize;
    float mineJourney = 0.f;
    bool isDeba = false;
    bool isBopCon = false;
    bool isTangGa = false;
    bool isBrake = false;
    float wheeliePower = 0.f;
    bool isWheelieContinue = false;
    bool isAntiFalldown = false;
    bool isFalldown = false;
    float falldownSpeed = 0.f;
    float falldownZposition = 0.f;
    GameObject* falldownXeObject = nullptr;
    GameObject* falldownRagdollObject = nullptr;
    float tangGaTime = 0.f;
    bool isWaitingToShift = false;
    float shiftWaitingTimes = 0.f;

    XeController* Out_XeController() const { return xeController; }

    void Awake() override;
    void Update() override;
    void FixedUpdate() override;

    void KhoiTaoAI();
    // The finish line: the rider brakes from now on and the race controller is told once.
    void OnCanVachDich();

    template <class V>
    void Fields(V& v) {
        v("FalldownRagdollInstanceTransform", FalldownRagdollInstanceTransform);
    }

private:
    void LoadVisuals();
    void WheelieControl(float dt);
    void AutoShift();
    void FalldownCheck();
    void FalldownProcess();
    void Respawn(Vec3 position);
    void DestroyCrashObjects();
    Routine Shift();
};

}  // namespace rl
