#pragma once
// What the local player and the computer rider share: the catalogue entry of a bike index,
// the drivetrain state handed to the bike visual, the share of the track covered, and the
// rider body's switch between racing and lying down after a fall.
#include <memory>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Types.h"
#include "race/replay/RaceRecording.h"

namespace rl {

class Transform;
class SkinSetting;
class XeController;
class XeInformationSO;

inline constexpr Vec3 kWorldForward{0.f, 0.f, 1.f};

// The catalogue entry at `xeIndex`, or the last one when the index is past the end.
std::shared_ptr<XeInformationSO> CatalogueEntryFor(int xeIndex);

// RPM, RPM fraction, speed, rear grip and the wheelie state.
void CopyDriveToVisual(const XeController& xe, SkinSetting& skin);

// The race controls as the touch input holds them now.
RecordedControls LiveControls();

// One physics step of the player's own bike on the race controls, braking only.
void BrakeWithControls(XeController& xe);
void BrakeWithControls(XeController& xe, const RecordedControls& controls);
// One physics step of the player's own bike on the race controls while racing. A fallen bike
// only brakes and is held still in first gear, ready for its respawn.
void RideWithControls(XeController& xe, bool isFalldown);
void RideWithControls(XeController& xe, bool isFalldown, const RecordedControls& controls);

// 0 at the start line, 1 at the finish line; not clamped.
inline float Journey(float z, float startZ, float finishZ) {
    if (finishZ == startZ) return 0.f;
    return ((z - startZ) * 100.f / (finishZ - startZ)) / 100.f;
}

// Down: no gravity, kinematic, at rest, colliders turned into triggers. Up: the reverse.
void SetRiderBodyDown(GameObject& rider, bool down);

// The crash objects of a fall: the crash bike 2 units ahead of the rider with its rotation,
// the ragdoll at `ragdollAt` (the rider itself when none), both under the race screen's
// spawn parent. Either is none when its template cannot be built.
struct CrashObjects {
    GameObject* bike = nullptr;
    GameObject* ragdoll = nullptr;
};
CrashObjects SpawnCrashObjects(Scene& scene, const Transform& rider, const Transform* ragdollAt,
                               const char* bikeTemplate, const char* ragdollTemplate);

// Through the crash object's own destroyObject (which also tells the other players in an
// online race), or directly when it has none. Clears the pointer.
template <class Crash>
void DestroyCrashObject(Scene& scene, GameObject*& object) {
    if (!object) return;
    if (Crash* crash = object->GetComponent<Crash>()) {
        crash->destroyObject();
    } else {
        scene.Destroy(*object);
    }
    object = nullptr;
}

}  // namespace rl
