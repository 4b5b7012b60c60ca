#pragma once
// A bike's untuned engine as its own settings asset ("Xe Library/Standard Engines/<bike>"),
// so that the catalogue, the tools and the tests share one record per bike.
#include <memory>
#include <string_view>

#include "physics/EngineOption.h"
#include "platform/core/ScriptableObject.h"

namespace rl {

class StandardEngineSO : public ScriptableObject {
    RL_RESOURCE(StandardEngineSO)
    static std::shared_ptr<StandardEngineSO> Load(std::string_view path);

    const EngineOption& engineOption() const { return _engineOption; }

    template <class V>
    void Fields(V& v) {
        v("_engineOption", _engineOption);
    }

private:
    EngineOption _engineOption;
};

}  // namespace rl
