#pragma once
// The ad SDK as the game uses it: initialise once, then load interstitials by unit id. Our
// house-ads provider is the one this build ships; a phone build can put an ad network's SDK
// behind the same interface.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ads/InterstitialAd.h"

namespace rl {

class AdProvider {
public:
    using LoadCallback = std::function<void(std::shared_ptr<InterstitialAd>, std::optional<AdError>)>;

    virtual ~AdProvider() = default;

    // Ask the provider to raise its events on the main thread (set before Initialize).
    void SetRaiseAdEventsOnMainThread(bool on) { raiseAdEventsOnMainThread_ = on; }
    bool raiseAdEventsOnMainThread() const { return raiseAdEventsOnMainThread_; }

    virtual void Initialize(std::function<void()> onInitialized) = 0;
    // The callback gets an ad, or none and an error.
    virtual void LoadInterstitial(const std::string& unitId, const AdRequest& request, LoadCallback callback) = 0;

private:
    bool raiseAdEventsOnMainThread_ = false;
};

}  // namespace rl
