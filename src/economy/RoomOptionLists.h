#pragma once
// Option lists a room could offer: stakes and part limits. Stakes are bet constants (coins =
// constant x betUC); the limits are the highest item quality tier of that part allowed,
// 0 meaning standard parts only. No screen reads them yet.
#include <memory>
#include <vector>

#include "economy/OnlineRoomVarible.h"
#include "platform/core/ScriptableObject.h"

namespace rl {

class BetsSO : public ScriptableObject {
    RL_RESOURCE(BetsSO)

public:
    static constexpr const char* kPath = "GAME SETTINGS/BETS SO";
    static std::shared_ptr<BetsSO> GetLocalFile();

    std::vector<OnlineRoomVarible> BetsItems;

    template <class V>
    void Fields(V& v) {
        v("BetsItems", BetsItems);
    }
};

class CrankshaftLimitSO : public ScriptableObject {
    RL_RESOURCE(CrankshaftLimitSO)

public:
    static constexpr const char* kPath = "GAME SETTINGS/CRANKSHAFT LIMIT SO";
    static std::shared_ptr<CrankshaftLimitSO> GetLocalFile();

    std::vector<OnlineRoomVarible> crankshaftLimitItems;

    template <class V>
    void Fields(V& v) {
        v("crankshaftLimitItems", crankshaftLimitItems);
    }
};

class PistonLimitSO : public ScriptableObject {
    RL_RESOURCE(PistonLimitSO)

public:
    static constexpr const char* kPath = "GAME SETTINGS/PISTON LIMIT SO";
    static std::shared_ptr<PistonLimitSO> GetLocalFile();

    std::vector<OnlineRoomVarible> pistonLimitItems;

    template <class V>
    void Fields(V& v) {
        v("pistonLimitItems", pistonLimitItems);
    }
};

}  // namespace rl
