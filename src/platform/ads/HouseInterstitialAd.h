/*
 * Declares an interstitial that keeps its own copy of a creative and puts up at most one view for
 * it. The flags shown_ and destroyed_ are never cleared once set, and either one rules out another
 * show.
 */
#pragma once
// One house ad: shown once, as the house-ad view over everything else; closing the view
// closes the ad.
#include <memory>

#include "platform/ads/HouseAdsSO.h"
#include "platform/ads/InterstitialAd.h"

namespace rl {

class GameObject;
class Scene;

class HouseInterstitialAd : public InterstitialAd, public std::enable_shared_from_this<HouseInterstitialAd> {
public:
    // With failShow set, Show raises the failed event instead of opening a view.
    HouseInterstitialAd(Scene& scene, HouseAdCreative creative, float countdownSeconds, AdResponseInfo info,
                        bool failShow);
    ~HouseInterstitialAd() override;

    bool CanShowAd() const override { return !shown_ && !destroyed_; }
    void Show() override;
    void Destroy() override;
    AdResponseInfo GetResponseInfo() const override { return info_; }

    bool onScreen() const { return view_ != nullptr; }
    const HouseAdCreative& creative() const { return creative_; }

private:
    void Fail(int code, std::string message);
    void OnViewClosed();
    void RemoveView();

    Scene& scene_;
    HouseAdCreative creative_;
    float countdownSeconds_;
    AdResponseInfo info_;
    bool failShow_;
    bool shown_ = false;
    bool destroyed_ = false;
    // Not owned: null unless the view is up, and cleared through onDestroyed when the view goes by
    // other means.
    GameObject* view_ = nullptr;
};

}  // namespace rl
