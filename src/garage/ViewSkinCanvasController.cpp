/*
 * Turns a close-up camera group in answer to touch. RefreshUI shows the set at its starting
 * angles, SetSkinObject loads a bike and paint, and LateUpdate passes the frame's input to Step,
 * which spins the group and tilts the view. OnBackButton hides the set again. RefreshUI and
 * SetSkinObject both look up the parts first, so neither relies on the other having run.
 */
#include "garage/ViewSkinCanvasController.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Mathf.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/json/FieldIO.h"
#include "platform/ui/Button.h"
#include "presentation/XeSkinLoader.h"
#include "race/InputManager.h"

namespace rl {

void ViewSkinCanvasController::Start() {
    if (BackButton) BackButton->onClick.AddListener([this] { OnBackButton(); });
}

// Fills only parts that are still null, so references set beforehand are kept.
void ViewSkinCanvasController::FindSet() {
    if (CloseUpGroupName.empty()) return;
    GameObject* group = scene().Find("/" + CloseUpGroupName);
    if (!group) return;
    auto part = [group](const char* path) -> Transform* { return group->transform().Find(path); };
    if (!xeSkinLoader)
        if (Transform* slot = part("Bike Slot")) xeSkinLoader = slot->gameObject().GetComponent<XeSkinLoader>();
    if (!CameraGroup)
        if (Transform* spin = part("Spin")) CameraGroup = &spin->gameObject();
    if (!Z_RotationTarget) Z_RotationTarget = part("Spin/Tilt");
    if (!Top_Z_RotationTarget) Top_Z_RotationTarget = part("Spin/Tilt Top");
    if (!Bottom_Z_RotationTarget) Bottom_Z_RotationTarget = part("Spin/Tilt Bottom");
}

void ViewSkinCanvasController::RefreshUI() {
    FindSet();
    // With no camera group to show, HideWhileOpen stays as it is.
    if (!CameraGroup) return;
    CameraGroup->transform().setLocalEulerAngles({0.f, -30.f, 0.f});
    // A little nearer the top viewpoint than the bottom one. The spin is cleared so that an
    // earlier flick doesn't carry over.
    currentZrotateValue = 0.45f;
    currentYrotateValue = 0.f;
    CameraGroup->SetActive(true);
    if (HideWhileOpen) HideWhileOpen->SetActive(false);
}

void ViewSkinCanvasController::SetSkinObject(int index, int skinIndex) {
    xeIndex = index;
    FindSet();
    if (xeSkinLoader) xeSkinLoader->LoadSkin(index, skinIndex);
}

void ViewSkinCanvasController::OnBackButton() {
    if (CameraGroup) CameraGroup->SetActive(false);
    if (HideWhileOpen) HideWhileOpen->SetActive(true);
    gameObject().SetActive(false);
}

void ViewSkinCanvasController::Step(Vec2 touchMove, bool isTouching, float dt) {
    if (!isTouching) {
        // The spin shrinks by d a frame and snaps to 0 once within d, so it can't swing back past
        // it. At speed 160 and a 0.02 s frame, d is 3.2: a spin of 8 goes to 4.8, 1.6, then 0.
        const float d = Y_RotationSpeed * dt;
        currentYrotateValue = std::abs(currentYrotateValue) <= d ? 0.f : currentYrotateValue - std::copysign(d, currentYrotateValue);
    } else if (touchMove != Vec2(0.f)) {
        // A drag replaces the spin but adds to the tilt.
        currentYrotateValue = touchMove.x * Y_RotationSpeed * dt;
        currentZrotateValue += touchMove.y * Z_RotationSpeed * dt;
    }
    lastTouch = touchMove;
    if (CameraGroup) CameraGroup->transform().Rotate({0.f, currentYrotateValue, 0.f});
    if (Z_RotationTarget && Top_Z_RotationTarget && Bottom_Z_RotationTarget) {
        // 0 gives the top rotation, 1 the bottom one.
        const float t = std::clamp(currentZrotateValue, 0.f, 1.f);
        Z_RotationTarget->setLocalRotation(glm::slerp(Top_Z_RotationTarget->localRotation(), Bottom_Z_RotationTarget->localRotation(), t));
    }
}

void ViewSkinCanvasController::LateUpdate() {
    const InputManager* input = InputManager::Instance;
    // Without an input manager this counts as no touch, so a spin runs down.
    Step(input ? input->TurnPosition : Vec2(0.f), input && input->isKeepRotating, scene().time().deltaTime);
}

RL_REGISTER_COMPONENT(ViewSkinCanvasController)

}  // namespace rl
