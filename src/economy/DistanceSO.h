#pragma once
// The race lengths ("GAME SETTINGS/DISTANCE SO"); missions and the match refer to them by
// index. Users index the list directly.
#include <memory>
#include <vector>

#include "platform/core/ScriptableObject.h"

namespace rl {

struct DistanceItem {
    float distanceValue = 0.f;  // metres

    template <class V>
    void Fields(V& v) {
        v("distanceValue", distanceValue);
    }
};

class DistanceSO : public ScriptableObject {
    RL_RESOURCE(DistanceSO)

public:
    static constexpr const char* kPath = "GAME SETTINGS/DISTANCE SO";
    static std::shared_ptr<DistanceSO> GetLocalFile();

    std::vector<DistanceItem> distanceItems;

    template <class V>
    void Fields(V& v) {
        v("distanceItems", distanceItems);
    }
};

}  // namespace rl
