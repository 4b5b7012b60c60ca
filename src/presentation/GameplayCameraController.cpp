/*
 * Decides when the chase camera is shown, what it follows and when it moves. KhoiTaoDauGame
 * prepares a race, SetCameraOffset attaches the camera to a bike, and SetToFalldownCamera releases
 * it. The fixed and late updates then hand this controller to the chase camera, which does the
 * moving.
 */
#include "presentation/GameplayCameraController.h"

#include "economy/InMatchInformationSO.h"
#include "frontend/CanvasManager.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/json/FieldIO.h"
#include "presentation/GraphicSettingSO.h"
#include "presentation/TPScamera_Controller.h"

namespace rl {

bool GameplayCameraController::IsRaceLive() {
    // Without a CanvasManager the race counts as not live.
    return CanvasManager::Instance && CanvasManager::Instance->mainState == MainState::GamePlayState;
}

void GameplayCameraController::KhoiTaoDauGame() {
    TowardSpeed = 0.f;
    currentMode = CameraMode::back;

    auto match = InMatchInformationSO::GetLocalFile();
    // With no match record this falls back to false, so a value from an earlier race does not
    // linger.
    isNetworkPlay = match && match->networkType == NetworkType::NetworkRace;

    // Hide first so the camera's enable hooks run again for the new race.
    if (backCameraController) backCameraController->DisableCamera();
    SetCameraMode(currentMode);

    // If the settings cannot be loaded, the previous value stays.
    if (auto settings = GraphicSettingSO::GetLocalFile())
        isEnablePostProcessing = settings->CurrentGraphicSetting.EnablePostProcessing;
}

void GameplayCameraController::SetCameraOffset(Vec3 TPS_cameraPosition, Transform* TPS_followPivot,
                                               Transform* /*FPS_viewTransform*/) {
    if (backCameraController) backCameraController->SetFollowPivot(TPS_cameraPosition, TPS_followPivot);
    isKeepOffset = true;
}

void GameplayCameraController::SetToFalldownCamera(float falldownSpeed) {
    // Clears the follow flag and stores the speed together; the next SetCameraOffset sets the flag
    // again, while TowardSpeed keeps its value until the next race set-up or fall.
    isKeepOffset = false;
    TowardSpeed = falldownSpeed;
}

void GameplayCameraController::SetCameraMode(CameraMode camMode) {
    if (!backCameraController) return;
    if (camMode == CameraMode::back)
        backCameraController->EnableCamera();
    else
        backCameraController->DisableCamera();
}

void GameplayCameraController::SwitchCamera() {
    // Any mode other than back, Off included, turns into back. The mode changes even when there is
    // no chase camera to show.
    currentMode = currentMode == CameraMode::back ? CameraMode::front : CameraMode::back;
    if (!backCameraController) return;
    // Hiding comes first in both directions, so a return to back always goes through a fresh
    // enable.
    backCameraController->DisableCamera();
    if (currentMode == CameraMode::back) backCameraController->EnableCamera();
}

void GameplayCameraController::Awake() {
    if (backCameraController) backCameraController->WatchFollowPivot();
}

// The chase camera only frames the picture; a run that shows nothing leaves it where it is.
void GameplayCameraController::FixedUpdate() {
    if (backCameraController && !scene().presentationCulled()) backCameraController->CameraFixedStep(*this, time().deltaTime);
}

// Same condition as the fixed step, so both halves of the camera's movement stop together.
void GameplayCameraController::LateUpdate() {
    if (backCameraController && !scene().presentationCulled()) backCameraController->CameraLateStep(*this);
}

RL_REGISTER_COMPONENT(GameplayCameraController)

}  // namespace rl
