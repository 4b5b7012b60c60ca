#pragma once
// The close-up viewer of a bike paint: its own camera group round its own copy of the bike.
// A sideways flick spins the group and it slows to a stop; an up or down drag tilts the view
// between a top and a bottom viewpoint.
//
// The set lives in the scene, apart from the garage's showroom; parts left unset are found in
// the scene object named CloseUpGroupName ("Bike Slot", "Spin", "Spin/Tilt", "Spin/Tilt Top",
// "Spin/Tilt Bottom").
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Types.h"

namespace rl {

class Button;
class GameObject;
class Transform;
class XeSkinLoader;

class ViewSkinCanvasController : public Component {
    RL_COMPONENT(ViewSkinCanvasController)
public:
    XeSkinLoader* xeSkinLoader = nullptr;
    GameObject* CameraGroup = nullptr;
    Transform* Z_RotationTarget = nullptr;
    Transform* Top_Z_RotationTarget = nullptr;
    Transform* Bottom_Z_RotationTarget = nullptr;
    float Z_RotationSpeed = 0.6f;
    float Y_RotationSpeed = 160.f;
    Vec2 lastTouch{0.f};
    float currentZrotateValue = 0.45f;
    float currentYrotateValue = 0.f;
    int xeIndex = 0;
    Button* BackButton = nullptr;  // wired at start
    std::string CloseUpGroupName;
    GameObject* HideWhileOpen = nullptr;  // the skin list, out of the way of the close-up

    void Start() override;
    void RefreshUI();
    void SetSkinObject(int xeIndex, int skinIndex);
    void OnBackButton();
    // One frame of the viewer: the finger's movement this frame and whether a finger is down.
    void Step(Vec2 touchMove, bool isTouching, float deltaTime);
    void LateUpdate() override;

private:
    void FindSet();

    template <class V>
    void Fields(V& v) {
        v("xeSkinLoader", xeSkinLoader);
        v("CameraGroup", CameraGroup);
        v("Z_RotationTarget", Z_RotationTarget);
        v("Top_Z_RotationTarget", Top_Z_RotationTarget);
        v("Bottom_Z_RotationTarget", Bottom_Z_RotationTarget);
        v("Z_RotationSpeed", Z_RotationSpeed);
        v("Y_RotationSpeed", Y_RotationSpeed);
        v("lastTouch", lastTouch);
        v("currentZrotateValue", currentZrotateValue);
        v("currentYrotateValue", currentYrotateValue);
        v("xeIndex", xeIndex);
        v("BackButton", BackButton);
        v("CloseUpGroupName", CloseUpGroupName);
        v("HideWhileOpen", HideWhileOpen);
    }
};

}  // namespace rl
