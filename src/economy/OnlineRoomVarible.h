#pragma once
// One value a room option list offers.
namespace rl {

struct OnlineRoomVarible {
    float propertiesValue = 0.f;

    template <class V>
    void Fields(V& v) {
        v("propertiesValue", propertiesValue);
    }
};

}  // namespace rl
