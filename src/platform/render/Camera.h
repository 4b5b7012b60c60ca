#pragma once
// A perspective camera. It looks along its object's forward axis (+Z) with +X to the right
// of the picture and +Y up. Layers whose bit is clear in cullingMask are not drawn.
#include <optional>

#include "platform/core/Component.h"
#include "platform/core/Types.h"

namespace rl {

class RenderWorld;

enum class CameraClearFlags { Sky = 0, SolidColor = 1, Depth = 2, Nothing = 3 };

struct Ray {
    Vec3 origin{0.f};
    Vec3 direction{0.f, 0.f, 1.f};
};

class Camera : public Component {
    RL_COMPONENT(Camera)
public:
    float fieldOfView = 60.f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.f;
    CameraClearFlags clearFlags = CameraClearFlags::Sky;
    Vec4 backgroundColor{0.19f, 0.30f, 0.47f, 1.f};  // sRGB, for SolidColor
    // The sky gradient, drawn behind everything and reflected by shiny materials (sRGB).
    Vec3 skyTopColor{0.30f, 0.52f, 0.85f};
    Vec3 skyHorizonColor{0.78f, 0.85f, 0.93f};
    Vec3 skyBottomColor{0.30f, 0.28f, 0.26f};
    int cullingMask = -1;  // one bit per layer 0..31
    float depth = 0.f;     // cameras draw in order of depth, lowest first

    template <class V>
    void Fields(V& v) {
        v("fieldOfView", fieldOfView);
        v("nearClipPlane", nearClipPlane);
        v("farClipPlane", farClipPlane);
        v("clearFlags", clearFlags);
        v("backgroundColor", backgroundColor);
        v("skyTopColor", skyTopColor);
        v("skyHorizonColor", skyHorizonColor);
        v("skyBottomColor", skyBottomColor);
        v("cullingMask", cullingMask);
        v("depth", depth);
    }

    bool DrawsLayer(int layer) const {
        return layer >= 0 && layer < 32 && (static_cast<unsigned>(cullingMask) >> layer & 1u) != 0;
    }

    // World to OpenGL eye space (right-handed, looking down -Z).
    Mat4 ViewMatrix() const;
    Mat4 ProjectionMatrix(float aspect) const;
    // Pixels from the bottom left of a screen of that size; z is the distance along the
    // view axis (negative behind the camera).
    Vec3 WorldToScreenPoint(Vec3 world, Vec2 screenSize) const;
    Ray ScreenPointToRay(Vec2 screenPoint, Vec2 screenSize) const;

    // The scene's main camera (see RenderWorld::mainCamera), or null.
    static Camera* Main(const Scene& scene);

    void OnEnable() override;
    void OnDisable() override;

private:
    RenderWorld* world_ = nullptr;
};

}  // namespace rl
