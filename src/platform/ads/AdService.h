#pragma once
// The scene's ad provider. It starts as our own house ads; tests and `--ads` force how they
// behave, and a phone build can install a network's provider instead.
#include <memory>
#include <optional>
#include <string_view>

#include "platform/ads/AdProvider.h"
#include "platform/core/Scene.h"

namespace rl {

// How the house ads behave: serve and show, fail every load, or load but fail every show.
enum class HouseAdBehaviour { Ok, FailLoad, FailShow };

// "ok", "fail-load", "fail-show"; none for anything else.
std::optional<HouseAdBehaviour> ParseHouseAdBehaviour(std::string_view text);

class AdService : public SceneSystem {
public:
    explicit AdService(Scene& scene);
    ~AdService() override;

    AdProvider& provider() { return *provider_; }
    // Replaces the provider with the house ads behaving as asked.
    void UseHouseAds(HouseAdBehaviour behaviour);
    void SetProvider(std::unique_ptr<AdProvider> provider);

private:
    Scene& scene_;
    std::unique_ptr<AdProvider> provider_;
};

}  // namespace rl
