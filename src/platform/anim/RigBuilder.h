#pragma once
// The layers of a constraint rig. Each layer is an object holding constraint components; a
// layer that is inactive poses nothing, so switching the first layer on hands the skeleton
// from the animator to the constraints.
#include <vector>

#include "platform/core/Component.h"

namespace rl {

class GameObject;

class RigBuilder : public Component {
    RL_COMPONENT(RigBuilder)
public:
    std::vector<GameObject*> layers;

    template <class V>
    void Fields(V& v) {
        v("layers", layers);
    }

    void SetLayerActive(int index, bool active);
    bool IsLayerActive(int index) const;
};

}  // namespace rl
