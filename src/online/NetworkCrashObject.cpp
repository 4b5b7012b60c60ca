/*
 * Connects a crash component to the network view on the same object. Awake looks for the bike and
 * the ragdoll component and passes what it finds to Bind, which sets the ownership flag, the
 * outgoing call, both stream directions and the destroy handler. Bind is a template because the
 * two types offer the same members without needing a common base.
 */
#include "online/NetworkCrashObject.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/json/FieldIO.h"
#include "platform/net/NetworkView.h"
#include "race/FalldownObject.h"
#include "race/FalldownRagdollObjectController.h"

namespace rl {

template <class Crash>
void NetworkCrashObject::Bind(NetworkView& view, Crash& crash, const char* destroyCall, void (Crash::*receive)()) {
    // Ownership is copied once, at Awake; the destroy handler below asks the view afresh.
    crash.isMine = view.IsMine();
    // Sent to the others only, so the owner does not receive its own destroy call.
    crash.sendRemoteCall = [&view](std::string_view call) { view.RPC(std::string(call), RpcTarget::Others); };
    view.streamWriter = [&crash] { return crash.WriteStream(); };
    view.streamReader = [&crash](const StreamValues& values) { return crash.ReadStream(values); };
    // Only the crash object's owner may take its copy away.
    view.RegisterRemoteCall(destroyCall, [&view, &crash, receive](const StreamValues&, const NetPlayer& sender) {
        // With owner 2, a call from player 3 is dropped, and on the owner's own client the call is
        // refused whoever sent it.
        if (view.IsMine() || sender.actorNumber != view.OwnerActorNr()) {
            Log::Error("NetworkCrashObject: a destroy call not from the crash object's owner is ignored");
            return;
        }
        (crash.*receive)();
    });
}

void NetworkCrashObject::Awake() {
    NetworkView* view = GetComponent<NetworkView>();
    // Outside a room (an offline race) the view is unbound and the crash object stays local.
    if (!view || view->OwnerActorNr() == 0) return;
    if (auto* bike = GetComponent<FalldownObject>()) Bind(*view, *bike, FalldownObject::kDestroyCall, &FalldownObject::ReceiDestroyXeFalldown);
    if (auto* ragdoll = GetComponent<FalldownRagdollObjectController>())
        Bind(*view, *ragdoll, FalldownRagdollObjectController::kDestroyCall,
             &FalldownRagdollObjectController::ReceiDestroyRagDollFalldown);
}

RL_REGISTER_COMPONENT(NetworkCrashObject)

}  // namespace rl
