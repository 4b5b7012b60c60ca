#pragma once
// Our own ad provider: no network, the ads are the game's own content (Ads/House Ads) drawn
// full-screen by the game with a close button after a short countdown. Loads answer at once.
// Its behaviour can be forced to fail loads or shows, for tests and `--ads`.
#include "platform/ads/AdProvider.h"
#include "platform/ads/AdService.h"

namespace rl {

class Scene;

class HouseAdsProvider : public AdProvider {
public:
    static constexpr const char* kProviderName = "RevLine house ads";
    static constexpr const char* kViewTemplate = "Interface/House Ad";

    explicit HouseAdsProvider(Scene& scene) : scene_(scene) {}

    HouseAdBehaviour behaviour = HouseAdBehaviour::Ok;

    void Initialize(std::function<void()> onInitialized) override;
    void LoadInterstitial(const std::string& unitId, const AdRequest& request, LoadCallback callback) override;
    bool initialized() const { return initialized_; }

private:
    Scene& scene_;
    bool initialized_ = false;
    int served_ = 0;  // rotates through the creatives
};

}  // namespace rl
