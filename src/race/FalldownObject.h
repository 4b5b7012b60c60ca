#pragma once
// The crash bike of the local player: made where the rider fell, shoved forward, tumbled
// and spun by pushes that scale with its fall speed, while its engine note dies away.
//
// The owning side (a local race, or this player's own networked copy) decays the fall speed
// and RPM and streams them; a remote copy (another player's crash bike) only applies the
// streamed values.
#include <functional>
#include <memory>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/net/StreamValue.h"
#include "race/FalldownSettingSO.h"

namespace rl {

class Rigidbody;
class SkinSetting;
class XeSkinLoader;

class FalldownObject : public Component {
    RL_COMPONENT(FalldownObject)
public:
    static constexpr const char* kTemplate = "Game Play Object/Falldown Xe Object";
    static constexpr const char* kDestroyCall = "ReceiDestroyXeFalldown";
    static constexpr float kRpmFallOffPerSecond = 20000.f;
    // Fall speeds above this push like a fall at this speed: the pushes grow with the speed
    // and last longer the faster the fall, so a fall at 200 would fling the crash objects far
    // out of the scene before the rider's own (clamped) fall speed brings the respawn.
    static constexpr float kMaxFalldownSpeed = 70.f;

    Rigidbody* rig = nullptr;
    XeSkinLoader* xeSkinLoader = nullptr;
    SkinSetting* skinSetting = nullptr;
    float FalldownSpeed = 0.f;
    float Rpm = 0.f;
    std::shared_ptr<FalldownSettingSO> falldownSettingSO;

    // Networking seam, set by the online layer when it creates the object through the room
    // service: false on the copy of another player's crash bike.
    bool isMine = true;
    // Sends a remote call with no arguments to the other players of the room.
    std::function<void(std::string_view call)> sendRemoteCall;

    void SetRPM(float rpm) { Rpm = rpm; }
    void SetFalldownSpeed(float speed);
    // Removes the crash bike; in an online race the other players remove their copies too.
    void destroyObject();
    // Remote call from the owner: this copy goes.
    void ReceiDestroyXeFalldown();

    // True where the values are decayed: a local race, or the own networked object.
    bool isOwningSide() const;

    // State stream: FalldownSpeed, then Rpm (floats). A packet with a missing, mistyped or
    // non-finite value logs one line and changes nothing; the fall speed read is held to
    // 0..kMaxFalldownSpeed like one set here.
    StreamValues WriteStream() const;
    bool ReadStream(const StreamValues& values);

    // The three pushes of one physics step for fall speed s; shared with the computer
    // rider's crash bike.
    static void ApplyPushes(Rigidbody& body, float s, const FalldownSettingSO& settings);

    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

    template <class V>
    void Fields(V& v) {
        v("rig", rig);
        v("xeSkinLoader", xeSkinLoader);
        v("skinSetting", skinSetting);
        v("FalldownSpeed", FalldownSpeed);
        v("Rpm", Rpm);
        v("falldownSettingSO", falldownSettingSO);
    }

private:
    void LoadVisual();
};

}  // namespace rl
