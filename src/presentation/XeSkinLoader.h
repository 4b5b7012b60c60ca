#pragma once
// Loads and replaces the visual model (skin) of one bike slot: a child object made from the
// chosen paint's template of a catalogue bike.
#include <cstdint>

#include "platform/core/Component.h"

namespace rl {

class GameObject;
class SkinSetting;
struct RacerRiggingPivot;

class XeSkinLoader : public Component {
    RL_COMPONENT(XeSkinLoader)
public:
    GameObject* xeSkin = nullptr;  // the loaded skin, or none

    // Skin `skinIndex` of catalogue bike `xeIndex`, in place of the current one, at the
    // loader's pose and as its child. Indices past the ends get the catalogue's nearest entry;
    // a bike without paints, or a paint whose template cannot be made, logs one line and
    // leaves the slot empty.
    void LoadSkin(int32_t xeIndex, int32_t skinIndex);
    SkinSetting* getSkinSetting() const;
    RacerRiggingPivot* getRacerRiggingPivot() const;
    // The rider first, then the skin.
    void DestroyAll();
    void DestroyXeSkinObject();

    template <class V>
    void Fields(V& v) {
        v("xeSkin", xeSkin);
    }
};

}  // namespace rl
