#pragma once
// Interstitial ads between races: loads one ad per placement (local race, online) from the
// scene's ad provider, shows it when the placement's step counter reaches its target, mutes
// every mixer while it is up and reloads after it closes or fails to open.
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/SceneInstance.h"

namespace rl {

class AdManagerSettingSO;
class AdProvider;
class AudioMixer;
class InterstitialAd;

class AdManager : public Component, public SceneInstance<AdManager> {
    RL_COMPONENT(AdManager)
public:
    static constexpr const char* kMixerVolumeParameter = "masterVolume";
    static constexpr float kMutedDecibels = -80.f;
    // The targeting keyword of every request.
    static constexpr const char* kRequestKeyword = "motorbike racing";

    std::vector<std::shared_ptr<AudioMixer>> audioMixers;
    std::shared_ptr<InterstitialAd> LocalPlay_interstitialAd;
    std::shared_ptr<InterstitialAd> NetworkPlay_interstitialAd;

    void InitializeAdsSDK();
    void Load_LocalPlay_InterstitialAd();
    void Load_NetworkPlay_InterstitialAd();
    // When the local counter is due and an ad is ready: shows it and runs `onShowedAd` at once,
    // unless the show failed there and then (nothing was seen, so nothing is paid). A failure
    // a provider reports later comes after the action, as it would on a phone.
    void Show_LocalPlay_InterstitialAd(std::function<void()> onShowedAd);
    void Show_NetworkPlay_InterstitialAd();

    void MuteAudio();
    void UnMuteAudio();

    void OnDestroy() override;

    template <class V>
    void Fields(V& v) {
        v("audioMixers", audioMixers);
    }

private:
    using Slot = std::shared_ptr<InterstitialAd> AdManager::*;
    void Load(Slot slot, const std::string& unitId);
    void Hold(Slot slot, std::shared_ptr<InterstitialAd> ad);
    void ReloadPlacement(Slot slot);
    // Shows the placement's ad if one is ready; false (with the log line) when none is.
    bool ShowHeld(Slot slot);
    void SetMixerVolumes(float decibels);
    AdProvider& provider();

    // Set by a failed show, so a show can tell at once whether it opened.
    bool showFailed_ = false;
};

}  // namespace rl
