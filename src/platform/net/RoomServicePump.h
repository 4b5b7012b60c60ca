#pragma once
// Binds the room client to the scene: services it at the start of every frame (so its
// notifications arrive on the main thread before the frame's updates), writes the owned
// views' streams and transforms at the serialisation rate after the frame's updates, and
// builds and removes the scene objects of networked objects.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/net/RoomCallbacks.h"
#include "platform/net/RoomClient.h"

namespace rl {

class GameObject;
class NetworkView;

class RoomServicePump final : public SceneSystem, public RoomCallbacks {
public:
    explicit RoomServicePump(Scene& scene);
    ~RoomServicePump() override;

    RoomClient& client() { return *client_; }
    // Tests and tools put a client of their own making (a loopback link) in place.
    void SetClient(std::unique_ptr<RoomClient> client);

    // Writes per second of owned streams and transforms.
    void SetSerializationRate(int perSecond);

    // Creates a template we own, in the room and in the scene; none when not in a room or
    // the template has no NetworkView on its root.
    GameObject* Instantiate(const std::string& templatePath, Vec3 position, Quat rotation);
    NetworkView* FindView(int32_t viewId) const;

    void BeginFrame() override;
    void EndFrame() override;

    // RoomCallbacks
    void OnNetworkObjectCreated(const NetObjectInfo& object) override;
    void OnNetworkObjectDestroyed(int viewId) override;

private:
    friend class NetworkView;
    void Register(NetworkView& view);
    void Unregister(NetworkView& view);
    void Serialize();

    Scene& scene_;
    std::unique_ptr<RoomClient> client_;
    std::map<int32_t, NetworkView*> views_;
    // The networked object whose template is being built: its view binds itself in Awake, so
    // the game's components see their ownership from their very first hook.
    const NetObjectInfo* creating_ = nullptr;
    GameObject* lastBuilt_ = nullptr;
    float serializationInterval_ = 0.05f;
    double nextSerialization_ = 0.0;
};

}  // namespace rl
