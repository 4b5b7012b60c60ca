/*
 * Puts one ad screen up and turns its end into events. Show creates the view from a template,
 * hooks its two callbacks and raises the opened event; a close comes back through OnViewClosed.
 * The ad must be owned by a shared_ptr, since the callbacks reach it through a weak reference.
 */
#include "platform/ads/HouseInterstitialAd.h"

#include "platform/ads/HouseAdView.h"
#include "platform/ads/HouseAdsProvider.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Templates.h"

namespace rl {
namespace {

constexpr int kInternalError = 0;
constexpr int kAlreadyShown = 2;

}  // namespace

HouseInterstitialAd::HouseInterstitialAd(Scene& scene, HouseAdCreative creative, float countdownSeconds,
                                         AdResponseInfo info, bool failShow)
    : scene_(scene),
      creative_(std::move(creative)),
      countdownSeconds_(countdownSeconds),
      info_(std::move(info)),
      failShow_(failShow) {}

HouseInterstitialAd::~HouseInterstitialAd() { RemoveView(); }

void HouseInterstitialAd::Show() {
    if (destroyed_) return Fail(kInternalError, "the ad was destroyed");
    if (shown_) return Fail(kAlreadyShown, "the ad has already been shown");
    // Set before the steps that can fail, so a failed show uses up the ad too.
    shown_ = true;
    if (failShow_) return Fail(kInternalError, "house ads are set to fail every show");
    GameObject* view = Templates::Instantiate(scene_, HouseAdsProvider::kViewTemplate);
    HouseAdView* adView = view ? view->GetComponent<HouseAdView>() : nullptr;
    if (!adView) {
        // The template made an object but without the view component, so it is removed again.
        if (view) scene_.Destroy(*view);
        return Fail(kInternalError, std::string("the house ad screen \"") + HouseAdsProvider::kViewTemplate + "\" is missing");
    }
    view_ = view;
    // Weak, so the view does not keep the ad alive and a late callback finds nothing to touch.
    std::weak_ptr<HouseInterstitialAd> self = weak_from_this();
    adView->onDestroyed = [self] {
        if (auto ad = self.lock()) ad->view_ = nullptr;
    };
    adView->Begin(creative_, countdownSeconds_, [self] {
        if (auto ad = self.lock()) ad->OnViewClosed();
    });
    OnAdFullScreenContentOpened.Invoke();
}

void HouseInterstitialAd::Fail(int code, std::string message) {
    // A listener may let go of this ad; it stays alive until the event has been raised.
    auto keep = weak_from_this().lock();
    OnAdFullScreenContentFailed.Invoke(AdError{code, std::move(message)});
}

void HouseInterstitialAd::OnViewClosed() {
    auto keep = shared_from_this();
    // The view goes first, so listeners of the closed event find onScreen() false.
    RemoveView();
    OnAdFullScreenContentClosed.Invoke();
}

void HouseInterstitialAd::Destroy() {
    destroyed_ = true;
    RemoveView();
}

void HouseInterstitialAd::RemoveView() {
    if (!view_) return;
    scene_.Destroy(*view_);
    // Cleared here as well as in onDestroyed, whose weak reference no longer locks once the ad's
    // destructor runs.
    view_ = nullptr;
}

}  // namespace rl
