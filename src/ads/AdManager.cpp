/*
 * Keeps one interstitial ad loaded ahead of time for local play and one for network play, and
 * shows them when the step counters in the settings allow it. A Slot, a pointer to one of the two
 * members, tells the shared code which placement it works on. Load empties the slot and asks the
 * provider, whose callback passes the ad to Hold; the handlers attached there reload the same slot
 * and restore the sound once the ad closes or fails to open. A show needs an ad already held, so
 * loading must have finished before it.
 */
#include "ads/AdManager.h"

#include "ads/AdManagerSettingSO.h"
#include "platform/ads/AdService.h"
#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/json/FieldIO.h"

namespace rl {

AdProvider& AdManager::provider() { return scene().System<AdService>().provider(); }

void AdManager::OnDestroy() {
    for (auto* slot : {&LocalPlay_interstitialAd, &NetworkPlay_interstitialAd}) {
        if (*slot) (*slot)->Destroy();
        slot->reset();
    }
}

// --- initialisation and loading ---------------------------------------------------------

void AdManager::InitializeAdsSDK() {
    AdProvider& ads = provider();
    // Set before the first load, because the callbacks change the slots, showFailed_ and the
    // mixers without a lock.
    ads.SetRaiseAdEventsOnMainThread(true);
    ads.Initialize([] {});
    // The game never waits for the SDK: both placements load straight away.
    Load_LocalPlay_InterstitialAd();
    Load_NetworkPlay_InterstitialAd();
}

void AdManager::Load_LocalPlay_InterstitialAd() {
    auto settings = AdManagerSettingSO::GetLocalFile();
    Load(&AdManager::LocalPlay_interstitialAd, settings ? settings->LocalPlay_Interstitial_UnitID() : std::string());
}

void AdManager::Load_NetworkPlay_InterstitialAd() {
    auto settings = AdManagerSettingSO::GetLocalFile();
    Load(&AdManager::NetworkPlay_interstitialAd, settings ? settings->Network_Interstitial_UnitID() : std::string());
}

// Goes through the named loaders so that the unit id is read from the settings again. Any slot
// other than the local one counts as network play, so a third placement would need its own branch.
void AdManager::ReloadPlacement(Slot slot) {
    if (slot == &AdManager::LocalPlay_interstitialAd) Load_LocalPlay_InterstitialAd();
    else Load_NetworkPlay_InterstitialAd();
}

void AdManager::Load(Slot slot, const std::string& unitId) {
    // The old ad goes before the new request leaves, so the slot is empty while loading and stays
    // empty after a failed load; ShowHeld then answers that no ad is ready.
    if (auto& held = this->*slot) {
        held->Destroy();
        held.reset();
    }
    AdRequest request;
    request.AddKeyword(kRequestKeyword);
    provider().LoadInterstitial(unitId, request, [this, slot](std::shared_ptr<InterstitialAd> ad, std::optional<AdError> error) {
        if (!ad || error) {
            Log::Error("interstitial ad failed to load an ad with error : " +
                       (error ? error->ToString() : std::string("no ad was returned")));
            return;
        }
        Log::Info("Interstitial ad loaded with response : " + ad->GetResponseInfo().ToString());
        Hold(slot, std::move(ad));
    });
}

void AdManager::Hold(Slot slot, std::shared_ptr<InterstitialAd> ad) {
    // Copied rather than moved, since the listeners are still to be added through `ad`. They
    // capture the slot and not the ad: an ad holding a handler that owns it would never be freed.
    this->*slot = ad;
    // The handlers may replace the very ad that raised them; they touch it no more after that.
    ad->OnAdFullScreenContentClosed.AddListener([this, slot] {
        Log::Info("Interstitial Ad full screen content closed.");
        ReloadPlacement(slot);
        UnMuteAudio();
    });
    ad->OnAdFullScreenContentFailed.AddListener([this, slot](AdError error) {
        Log::Error("Interstitial ad failed to open full screen content with error : " + error.ToString());
        // Read by Show_LocalPlay_InterstitialAd right after its Show call, to tell a failure
        // raised inside that call.
        showFailed_ = true;
        ReloadPlacement(slot);
        UnMuteAudio();
    });
}

// --- showing -------------------------------------------------------------------------------

bool AdManager::ShowHeld(Slot slot) {
    std::shared_ptr<InterstitialAd> ad = this->*slot;
    if (!ad || !ad->CanShowAd()) {
        Log::Error("Interstitial ad is not ready yet.");
        return false;
    }
    Log::Info("Showing interstitial ad.");
    MuteAudio();
    return true;
}

void AdManager::Show_LocalPlay_InterstitialAd(std::function<void()> onShowedAd) {
    auto settings = AdManagerSettingSO::GetLocalFile();
    if (!settings) return;
    if (!settings->is_LocalPlay_Interstitial_StepAchieve()) {
        settings->LocalPlay_Interstitial_NextSteep();
        return;
    }
    if (!ShowHeld(&AdManager::LocalPlay_interstitialAd)) return;
    // Reset only once an ad is ready, so a call that found none leaves the step achieved and the
    // next call tries again.
    settings->reset_LocalPlay_Interstitial_Step();
    // Held for the call: a failed show reloads the placement from inside Show.
    std::shared_ptr<InterstitialAd> ad = LocalPlay_interstitialAd;
    // Cleared first, since an earlier failure in either placement may have left it set and would
    // withhold the gift.
    showFailed_ = false;
    ad->Show();
    if (showFailed_) return;
    // The gift does not wait for the ad to close.
    if (onShowedAd) onShowedAd();
}

void AdManager::Show_NetworkPlay_InterstitialAd() {
    auto settings = AdManagerSettingSO::GetLocalFile();
    if (!settings) return;
    if (!settings->is_NetworkPlay_Interstitial_StepAchieve()) {
        settings->NetworkPlay_Interstitial_NextSteep();
        return;
    }
    if (!ShowHeld(&AdManager::NetworkPlay_interstitialAd)) return;
    settings->reset_Network_Interstitial_Step();
    // Keeps the ad alive while Show runs, as in local play. There is no reward here, so
    // showFailed_ is not consulted.
    std::shared_ptr<InterstitialAd> ad = NetworkPlay_interstitialAd;
    ad->Show();
}

// --- sound -----------------------------------------------------------------------------------

void AdManager::MuteAudio() { SetMixerVolumes(kMutedDecibels); }
// 0 dB is unity gain: the mixers return to this fixed level, not to a remembered one.
void AdManager::UnMuteAudio() { SetMixerVolumes(0.f); }

// Empty entries are skipped, and a mixer that refuses the parameter is logged without keeping the
// others from being set.
void AdManager::SetMixerVolumes(float decibels) {
    for (const auto& mixer : audioMixers)
        if (mixer && !mixer->SetFloat(kMixerVolumeParameter, decibels))
            Log::Error("AdManager: a mixer exposes no \"" + std::string(kMixerVolumeParameter) + "\"");
}

RL_REGISTER_COMPONENT(AdManager)

}  // namespace rl
