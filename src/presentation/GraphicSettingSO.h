#pragma once
// The player's look-versus-speed choices ("GAME SETTINGS/Graphic Setting SO"). The current
// record is changed in memory only: every start of the game begins from the shipped values.
#include <memory>

#include "platform/core/ScriptableObject.h"

namespace rl {

struct GraphicSetting {
    bool FullMeshRender = true;        // show the tracks' extra prop meshes
    float RenderDistance = 0.7f;       // 0..1, nearest to farthest chase-camera far clip
    bool AntiAliasing = true;          // 2x multisampling
    bool EnableShadow = true;          // hard shadows
    bool EnablePostProcessing = true;  // screen post-processing

    bool operator==(const GraphicSetting&) const = default;

    template <class V>
    void Fields(V& v) {
        v("FullMeshRender", FullMeshRender);
        v("RenderDistance", RenderDistance);
        v("AntiAliasing", AntiAliasing);
        v("EnableShadow", EnableShadow);
        v("EnablePostProcessing", EnablePostProcessing);
    }
};

class GraphicSettingSO : public ScriptableObject {
    RL_RESOURCE(GraphicSettingSO)
public:
    static constexpr const char* kPath = "GAME SETTINGS/Graphic Setting SO";
    static std::shared_ptr<GraphicSettingSO> GetLocalFile();

    GraphicSetting CurrentGraphicSetting;  // in force
    GraphicSetting DefaultGraphicSetting;  // what reset goes back to

    // The current record takes the default's five values.
    void ResetToDefault();

    template <class V>
    void Fields(V& v) {
        v("CurrentGraphicSetting", CurrentGraphicSetting);
        v("DefaultGraphicSetting", DefaultGraphicSetting);
    }
};

}  // namespace rl
