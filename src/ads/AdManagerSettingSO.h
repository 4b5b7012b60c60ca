/*
 * Paces the ads with one pair of numbers per placement, the steps taken and the steps needed. A
 * caller asks whether the placement is due, then either adds a step or shows an ad and resets,
 * which draws the next target from the stored range. The same asset also yields the unit id for a
 * load.
 */
#pragma once
// The ad switches, unit identifiers and the two step counters ("GAME SETTINGS/AD MANAGER SO").
// The counters are run-time values in the loaded asset: every launch starts from the stored
// ones and nothing is saved.
#include <memory>
#include <string>

#include "ads/AdTargetTo.h"
#include "platform/core/ScriptableObject.h"

namespace rl {

class AdManagerSettingSO : public ScriptableObject {
    RL_RESOURCE(AdManagerSettingSO)
public:
    static constexpr const char* kPath = "GAME SETTINGS/AD MANAGER SO";
    // The build's own unit identifiers, one per platform and placement.
    static constexpr const char* kIOS_LocalPlay_InterstitialUnitID = "revline-house/ios/interstitial/local-race";
    static constexpr const char* kIOS_Network_InterstitialUnitID = "revline-house/ios/interstitial/online";
    static constexpr const char* kAndroid_LocalPlay_InterstitialUnitID = "revline-house/android/interstitial/local-race";
    static constexpr const char* kAndroid_Network_InterstitialUnitID = "revline-house/android/interstitial/online";

    // AdManager fetches the asset anew for each call and changes the counters in it, so the pacing
    // relies on every fetch giving the same object. Callers test the result for null.
    static std::shared_ptr<AdManagerSettingSO> GetLocalFile();

    // Gates both due tests, and so the showing; loading does not look at it.
    bool EnableAd = true;
    bool testingMode = false;
    AdTargetTo adTargetTo = AdTargetTo::Android;
    // One test id per platform, used for both placements while testingMode is on.
    std::string IOS_Interstitial_TestUnitID;
    std::string Android_Interstitial_TestUnitID;
    int current_LocalPlay_InterstitialStep = 0;
    // The stored target serves the first cycle only; each reset replaces it with a draw from the
    // minimum and maximum below.
    int target_LocalPlay_InterstitialShowStep = 3;
    int minimun_LocalPlay_InterstitialShowStep = 2;
    int maximun_LocalPlay_InterstitialShowStep = 5;
    // Bounds of the draw in GetRandomMedalGift, unrelated to the step counters.
    int min_Medal_Gift = 3;
    int max_Medal_Gift = 8;
    int current_Network_InterstitialStep = 0;
    int target_Network_InterstitialShowStep = 2;
    int minimun_Network_InterstitialShowStep = 1;
    int maximun_Network_InterstitialShowStep = 3;

    void LocalPlay_Interstitial_NextSteep() { ++current_LocalPlay_InterstitialStep; }
    bool is_LocalPlay_Interstitial_StepAchieve() const {
        // At least, rather than equal: with EnableAd off the count keeps rising, say to 7 against
        // a target of 3, and the placement is due as soon as ads are switched on.
        return EnableAd && current_LocalPlay_InterstitialStep >= target_LocalPlay_InterstitialShowStep;
    }
    void reset_LocalPlay_Interstitial_Step();

    void NetworkPlay_Interstitial_NextSteep() { ++current_Network_InterstitialStep; }
    bool is_NetworkPlay_Interstitial_StepAchieve() const {
        return EnableAd && current_Network_InterstitialStep >= target_Network_InterstitialShowStep;
    }
    void reset_Network_Interstitial_Step();

    int GetRandomMedalGift() const;

    std::string LocalPlay_Interstitial_UnitID() const;
    std::string Network_Interstitial_UnitID() const;

    // The quoted names match the members letter for letter, odd spellings included. Renaming one
    // here changes the name the visitor looks for, so stored assets would have to change with it.
    template <class V>
    void Fields(V& v) {
        v("EnableAd", EnableAd);
        v("testingMode", testingMode);
        v("adTargetTo", adTargetTo);
        v("IOS_Interstitial_TestUnitID", IOS_Interstitial_TestUnitID);
        v("Android_Interstitial_TestUnitID", Android_Interstitial_TestUnitID);
        v("current_LocalPlay_InterstitialStep", current_LocalPlay_InterstitialStep);
        v("target_LocalPlay_InterstitialShowStep", target_LocalPlay_InterstitialShowStep);
        v("minimun_LocalPlay_InterstitialShowStep", minimun_LocalPlay_InterstitialShowStep);
        v("maximun_LocalPlay_InterstitialShowStep", maximun_LocalPlay_InterstitialShowStep);
        v("min_Medal_Gift", min_Medal_Gift);
        v("max_Medal_Gift", max_Medal_Gift);
        v("current_Network_InterstitialStep", current_Network_InterstitialStep);
        v("target_Network_InterstitialShowStep", target_Network_InterstitialShowStep);
        v("minimun_Network_InterstitialShowStep", minimun_Network_InterstitialShowStep);
        v("maximun_Network_InterstitialShowStep", maximun_Network_InterstitialShowStep);
    }

private:
    // The iOS id comes first and the Android id second. Both are plain strings, so a swapped pair
    // would still compile.
    std::string UnitID(const char* iosProduction, const char* androidProduction) const;
};

}  // namespace rl
