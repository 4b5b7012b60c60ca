#include "platform/net/NetworkView.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/json/FieldIO.h"
#include "platform/net/RoomServicePump.h"
#include "platform/net/NetChecks.h"

namespace rl {

// Components of a networked object may ask about ownership in their own Awake, before this
// one's: whichever comes first binds the view to the object being built.
bool NetworkView::EnsureBound() const {
    if (pump_) return true;
    RoomServicePump* pump = const_cast<Scene&>(scene()).FindSystem<RoomServicePump>();
    if (!pump || !pump->creating_) return false;
    const NetObjectInfo object = *pump->creating_;
    // Cleared before binding, so a second view on the same object finds nothing here and falls
    // back to its own viewID in Awake.
    pump->creating_ = nullptr;  // one view per networked object
    const_cast<NetworkView*>(this)->Bind(*pump, object.viewId, object.ownerActor);
    return true;
}

void NetworkView::Awake() {
    RoomServicePump& pump = scene().System<RoomServicePump>();
    if (EnsureBound()) return;
    // A scene view has no owning player, hence owner 0. A viewID of 0 stays unbound without an
    // error.
    if (viewID > 0 && viewID <= RoomClient::kMaxSceneViewId) {
        Bind(pump, viewID, 0);
    } else if (viewID != 0) {
        Log::Error("NetworkView on '" + name() + "': scene view ids run from 1 to " +
                   std::to_string(RoomClient::kMaxSceneViewId) + ", not " + std::to_string(viewID));
    }
}

void NetworkView::Bind(RoomServicePump& pump, int32_t viewId, int32_t ownerActor) {
    pump_ = &pump;
    viewID = viewId;
    ownerActor_ = ownerActor;
    pump.Register(*this);
}

RoomClient* NetworkView::client() const { return pump_ ? &pump_->client() : nullptr; }

bool NetworkView::IsSceneView() const { return viewID > 0 && viewID <= RoomClient::kMaxSceneViewId; }

// A scene view belongs to the room; the master client speaks for it.
bool NetworkView::IsMine() const {
    EnsureBound();
    const RoomClient* c = client();
    if (!c) return false;
    if (IsSceneView()) return c->IsMasterClient();
    // Owner 0 means no player, so it must not match whatever number the client reports.
    return ownerActor_ != 0 && ownerActor_ == c->localActorNumber();
}

void NetworkView::RegisterRemoteCall(const std::string& method, RemoteCall receiver) {
    calls_[method] = std::move(receiver);
}

bool NetworkView::RPC(const std::string& method, RpcTarget target, const StreamValues& args) {
    RoomClient* c = client();
    if (!c || !c->InRoom()) {
        Log::Error("NetworkView on '" + name() + "': remote call " + method + " outside a room is not sent");
        return false;
    }
    return c->RPC(viewID, method, target, args);
}

void NetworkView::OnRemoteCall(const std::string& method, const StreamValues& args, const NetPlayer& sender) {
    const auto it = calls_.find(method);
    if (it == calls_.end() || !it->second) {
        Log::Error("NetworkView on '" + name() + "': no remote call named " + ForLog(method));
        return;
    }
    // The receiver may destroy this object; keep the callable alive for the call.
    const RemoteCall call = it->second;
    call(args, sender);
}

void NetworkView::OnStreamReceived(const StreamValues& values) {
    if (IsMine()) return;
    // A missing reader counts as a rejection too.
    if (!streamReader || !streamReader(values)) ++rejectedStreams_;
}

void NetworkView::OnTransformReceived(Vec3 position, Quat rotation) {
    if (IsMine()) return;
    const double now = time().unscaledTime;
    const float since = lastTransformTime_ < 0.0 ? 0.f : float(now - lastTransformTime_);
    lastTransformTime_ = now;
    // The owner's report came up its link and down ours: about our own round trip, when both are alike.
    const RoomClient* room = client();
    smoother_.AddSample(position, rotation, since, room ? float(room->RoundTripSeconds()) : 0.f);
}

void NetworkView::Update() {
    // Ownership is asked on each update because a scene view changes hands with the master client.
    if (!pump_ || !observeTransform || IsMine() || !smoother_.hasPose()) return;
    smoother_.Update(time().deltaTime);
    transform().setPosition(smoother_.position());
    transform().setRotation(smoother_.rotation());
}

void NetworkView::OnDestroy() {
    if (!pump_) return;
    RoomClient& c = pump_->client();
    // Our own object going takes it away for the others too.
    const bool networkDestroy = !releasedByRoom_ && !IsSceneView() && IsMine() && c.InRoom();
    // Set only after networkDestroy is worked out, which reads it.
    releasedByRoom_ = true;
    pump_->Unregister(*this);
    if (networkDestroy) c.Destroy(viewID);
    // Cleared last, since IsMine reaches the client through it; a repeated OnDestroy then stops at
    // its first line.
    pump_ = nullptr;
}

RL_REGISTER_COMPONENT(NetworkView)

}  // namespace rl
