#pragma once
// A scene object's presence in the room: its view id, who owns it, the remote calls it
// answers by name, its state stream, and (optionally) its transform kept in step with the
// owner's, smoothed on the other side.
//
// Scene controllers carry a view with a fixed id (1..999), the same on every client; objects
// made through RoomServicePump::Instantiate get theirs from the room.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/core/Component.h"
#include "platform/net/RoomCallbacks.h"
#include "platform/net/TransformSmoother.h"

namespace rl {

class RoomClient;
class RoomServicePump;

class NetworkView : public Component, public RoomViewHandler {
    RL_COMPONENT(NetworkView)

public:
    using RemoteCall = std::function<void(const StreamValues& args, const NetPlayer& sender)>;

    int32_t viewID = 0;              // scene views: set in the scene; others: given by the room
    bool observeTransform = false;   // the owner's position and rotation are synced
    bool observeStream = true;       // the stream writer runs at every serialisation tick

    template <class V>
    void Fields(V& v) {
        v("viewID", viewID);
        v("observeTransform", observeTransform);
        v("observeStream", observeStream);
    }

    bool IsMine() const;
    int32_t OwnerActorNr() const { return EnsureBound(), ownerActor_; }
    bool IsSceneView() const;

    // Remote calls this object answers; a call of another name is logged and dropped.
    void RegisterRemoteCall(const std::string& method, RemoteCall receiver);
    bool RPC(const std::string& method, RpcTarget target, const StreamValues& args = {});

    // The owner's side writes a stream at each serialisation tick; the other side reads what
    // arrives. A reader returns false for a message of the wrong shape (it is counted).
    std::function<StreamValues()> streamWriter;
    std::function<bool(const StreamValues&)> streamReader;
    int rejectedStreams() const { return rejectedStreams_; }

    // RoomViewHandler
    void OnRemoteCall(const std::string& method, const StreamValues& args, const NetPlayer& sender) override;
    void OnStreamReceived(const StreamValues& values) override;
    void OnTransformReceived(Vec3 position, Quat rotation) override;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    friend class RoomServicePump;
    void Bind(RoomServicePump& pump, int32_t viewId, int32_t ownerActor);
    RoomClient* client() const;
    bool EnsureBound() const;

    RoomServicePump* pump_ = nullptr;
    int32_t ownerActor_ = 0;
    std::map<std::string, RemoteCall> calls_;
    TransformSmoother smoother_;
    double lastTransformTime_ = -1.0;
    int rejectedStreams_ = 0;
    bool releasedByRoom_ = false;  // the room destroyed it: no destroy goes back
};

}  // namespace rl
