#pragma once
// Draws one procedural mesh with one material at its object's transform.
#include "platform/core/Component.h"
#include "platform/render/Material.h"
#include "platform/render/Primitives.h"

namespace rl {

class RenderWorld;

class MeshRenderer : public Component {
    RL_COMPONENT(MeshRenderer)
public:
    MeshKind mesh = MeshKind::Box;
    Vec3 size{1.f};
    float radius = 0.5f;
    float height = 1.f;
    float tubeRadius = 0.15f;
    int segments = 24;
    Vec3 center{0.f};  // local offset of the mesh
    Material material;
    bool castShadows = true;
    bool receiveShadows = true;

    template <class V>
    void Fields(V& v) {
        v("mesh", mesh);
        v("size", size);
        v("radius", radius);
        v("height", height);
        v("tubeRadius", tubeRadius);
        v("segments", segments);
        v("center", center);
        v("material", material);
        v("castShadows", castShadows);
        v("receiveShadows", receiveShadows);
    }

    MeshShape shape() const;
    // Mesh space to world space, the centre offset included.
    Mat4 localToWorld() const;
    // A sphere around the mesh in world space, for culling.
    void WorldBoundingSphere(Vec3& center, float& radius) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    RenderWorld* world_ = nullptr;
};

}  // namespace rl
