#pragma once
// One rider's race: speed and time at the finish line, wheelie points, and whether it was
// won. Sent between online clients as JSON with the keys in this order.
#include <optional>
#include <string>
#include <string_view>

namespace rl {

struct RaceResult {
    float speed = 0.f;      // km/h at the finish line
    float time = 0.f;       // seconds from the start signal
    float RacePoint = 0.f;  // wheelie points at the finish line
    bool isWin = false;
    bool isTimeUp = true;   // the rider did not finish in time; only the online race clears it

    template <class V>
    void Fields(V& v) {
        v("speed", speed);
        v("time", time);
        v("RacePoint", RacePoint);
        v("isWin", isWin);
        v("isTimeUp", isTimeUp);
    }

    std::string ToJson() const;
    // A new record overwritten by the keys present; none for text that is not a JSON object.
    static std::optional<RaceResult> FromJson(std::string_view json);
};

}  // namespace rl
