/*
 * Draws new step targets and medal gifts from the ranges in the asset, and picks an ad unit id
 * from the target platform and the test switch.
 */
#include "ads/AdManagerSettingSO.h"

#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/json/FieldIO.h"

namespace rl {

std::shared_ptr<AdManagerSettingSO> AdManagerSettingSO::GetLocalFile() { return Resources::Load<AdManagerSettingSO>(kPath); }

// Starts a new cycle: the count returns to 0 and a fresh target is drawn, so the gap between ads
// varies.
void AdManagerSettingSO::reset_LocalPlay_Interstitial_Step() {
    current_LocalPlay_InterstitialStep = 0;
    target_LocalPlay_InterstitialShowStep =
        Random::Range(minimun_LocalPlay_InterstitialShowStep, maximun_LocalPlay_InterstitialShowStep);
}

void AdManagerSettingSO::reset_Network_Interstitial_Step() {
    current_Network_InterstitialStep = 0;
    target_Network_InterstitialShowStep =
        Random::Range(minimun_Network_InterstitialShowStep, maximun_Network_InterstitialShowStep);
}

int AdManagerSettingSO::GetRandomMedalGift() const { return Random::Range(min_Medal_Gift, max_Medal_Gift); }

// In testing mode both placements share the platform's one test id; otherwise the caller's pair
// decides.
std::string AdManagerSettingSO::UnitID(const char* iosProduction, const char* androidProduction) const {
    switch (adTargetTo) {
        case AdTargetTo::Android: return testingMode ? Android_Interstitial_TestUnitID : androidProduction;
        case AdTargetTo::IOS: return testingMode ? IOS_Interstitial_TestUnitID : iosProduction;
    }
    // Reached only when adTargetTo holds a number that is neither enumerator.
    return {};
}

std::string AdManagerSettingSO::LocalPlay_Interstitial_UnitID() const {
    return UnitID(kIOS_LocalPlay_InterstitialUnitID, kAndroid_LocalPlay_InterstitialUnitID);
}

std::string AdManagerSettingSO::Network_Interstitial_UnitID() const {
    return UnitID(kIOS_Network_InterstitialUnitID, kAndroid_Network_InterstitialUnitID);
}

RL_REGISTER_RESOURCE(AdManagerSettingSO)

}  // namespace rl
