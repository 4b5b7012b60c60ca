/*
 * Holds the scene's one ad provider, a HouseAdsProvider from construction on, and swaps it whole
 * when asked. A swap destroys the old provider, so a reference taken from provider() earlier
 * dangles.
 */
#include "platform/ads/AdService.h"

#include "platform/ads/HouseAdsProvider.h"

namespace rl {

std::optional<HouseAdBehaviour> ParseHouseAdBehaviour(std::string_view text) {
    if (text == "ok") return HouseAdBehaviour::Ok;
    if (text == "fail-load") return HouseAdBehaviour::FailLoad;
    if (text == "fail-show") return HouseAdBehaviour::FailShow;
    return std::nullopt;
}

AdService::AdService(Scene& scene) : scene_(scene), provider_(std::make_unique<HouseAdsProvider>(scene)) {}

AdService::~AdService() = default;

void AdService::UseHouseAds(HouseAdBehaviour behaviour) {
    auto house = std::make_unique<HouseAdsProvider>(scene_);
    house->behaviour = behaviour;
    provider_ = std::move(house);
}

void AdService::SetProvider(std::unique_ptr<AdProvider> provider) {
    // A null provider is ignored, so provider() can dereference without a check.
    if (provider) provider_ = std::move(provider);
}

}  // namespace rl
