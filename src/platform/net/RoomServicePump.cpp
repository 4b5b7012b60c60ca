/*
 * Mirrors a map of view ids to scene views into the current client, so the views stay registered
 * when the client is swapped. A local Instantiate uses the creation callback too, and lastBuilt_
 * carries the result back to the caller. During a build, creating_ tells the new view which
 * networked object it belongs to. The views are not owned here, so destruction on either side has
 * to break the link.
 */
#include "platform/net/RoomServicePump.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Templates.h"
#include "platform/core/Transform.h"
#include "platform/net/NetworkView.h"
#include "platform/net/NetChecks.h"
#include "platform/net/RoomServiceSettingsSO.h"

namespace rl {

RoomServicePump::RoomServicePump(Scene& scene) : scene_(scene) {
    auto client = std::make_unique<RoomClient>();
    if (auto settings = RoomServiceSettingsSO::GetLocalFile()) {
        SetSerializationRate(settings->SerializationRate);
        client->SetAllowedTemplates(settings->NetworkTemplates);
    }
    SetClient(std::move(client));
}

RoomServicePump::~RoomServicePump() {
    if (client_) client_->RemoveCallbackTarget(this);
    // Views can outlive the pump; clearing their pointer keeps them from calling into a destroyed
    // one.
    for (auto& [id, view] : views_) view->pump_ = nullptr;
}

void RoomServicePump::SetClient(std::unique_ptr<RoomClient> client) {
    if (!client) return;
    // The old client must let go of the pump and the views before the assignment destroys it.
    if (client_) {
        client_->RemoveCallbackTarget(this);
        for (auto& [id, view] : views_) client_->DetachView(id, view);
    }
    client_ = std::move(client);
    client_->AddCallbackTarget(this);
    for (auto& [id, view] : views_) client_->AttachView(id, view);
}

void RoomServicePump::SetSerializationRate(int perSecond) {
    // The clamp also rules out division by zero: 20 gives 0.05 s, while 0 counts as 1 and gives a
    // full second.
    serializationInterval_ = 1.f / float(std::clamp(perSecond, 1, 100));
}

void RoomServicePump::BeginFrame() { client_->Service(); }

void RoomServicePump::EndFrame() {
    const double now = scene_.time().unscaledTime;
    if (client_->InRoom() && now + 1e-9 >= nextSerialization_) {
        // Stepping from the due time keeps the average rate: due at 1.00 and run at 1.01, the next
        // is 1.05. After a stall until 3.00 it becomes 3.00, so missed writes are not made up in a
        // burst.
        nextSerialization_ = std::max(nextSerialization_ + serializationInterval_, now);
        Serialize();
    }
    client_->Flush();
}

void RoomServicePump::Serialize() {
    for (auto& [id, view] : views_) {
        if (view->IsSceneView() || !view->IsMine() || !view->isActiveAndEnabled()) continue;
        if (view->observeStream && view->streamWriter) client_->WriteStream(id, view->streamWriter());
        if (view->observeTransform)
            client_->WriteTransform(id, view->transform().position(), view->transform().rotation());
    }
}

GameObject* RoomServicePump::Instantiate(const std::string& templatePath, Vec3 position, Quat rotation) {
    // Cleared first so that an object built earlier from a received event is not returned as this
    // call's result.
    lastBuilt_ = nullptr;
    if (!client_->Instantiate(templatePath, position, rotation)) {
        Log::Error("room service: '" + templatePath + "' not created (not in a room, or a bad pose)");
        return nullptr;
    }
    return std::exchange(lastBuilt_, nullptr);
}

void RoomServicePump::OnNetworkObjectCreated(const NetObjectInfo& object) {
    creating_ = &object;
    GameObject* built = Templates::Instantiate(scene_, object.templatePath, object.position, object.rotation);
    // A view that binds itself during the build resets creating_, so a pointer still set means no
    // view took the object.
    const bool bound = creating_ == nullptr;
    creating_ = nullptr;
    if (!built || !bound) {
        Log::Error("room service: template '" + ForLog(object.templatePath) + "' " +
                   (built ? "has no NetworkView" : "cannot be built") + "; networked object " +
                   std::to_string(object.viewId) + " is not shown");
        if (built) scene_.Destroy(*built);
        // Only the owner withdraws the object from the room; on other clients it merely stays
        // unshown.
        if (object.ownerActor == client_->localActorNumber()) client_->Destroy(object.viewId);
        return;
    }
    lastBuilt_ = built;
}

void RoomServicePump::OnNetworkObjectDestroyed(int viewId) {
    NetworkView* view = FindView(viewId);
    if (!view || view->releasedByRoom_) return;
    // Marked before the scene destroys it, so a repeated notice for the same view does nothing.
    view->releasedByRoom_ = true;
    scene_.Destroy(view->gameObject());
}

NetworkView* RoomServicePump::FindView(int32_t viewId) const {
    const auto it = views_.find(viewId);
    return it == views_.end() ? nullptr : it->second;
}

void RoomServicePump::Register(NetworkView& view) {
    if (NetworkView* other = FindView(view.viewID); other && other != &view)
        Log::Error("room service: view id " + std::to_string(view.viewID) + " is used by '" + other->name() +
                   "' and '" + view.name() + "'; the newer one answers");
    views_[view.viewID] = &view;
    client_->AttachView(view.viewID, &view);
}

void RoomServicePump::Unregister(NetworkView& view) {
    const auto it = views_.find(view.viewID);
    // With a duplicate id the entry may belong to the newer view, which must survive the older
    // one's removal.
    if (it != views_.end() && it->second == &view) {
        views_.erase(it);
        client_->DetachView(view.viewID, &view);
    }
}

}  // namespace rl
