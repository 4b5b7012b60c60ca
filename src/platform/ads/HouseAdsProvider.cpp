/*
 * Answers ad loads from the game's own content, running the callback before LoadInterstitial
 * returns. An empty unit id, a forced failure and missing content are ruled out in that order
 * before a creative is picked. Initialize sets a flag and calls back at once; loads do not look at
 * the flag.
 */
#include "platform/ads/HouseAdsProvider.h"

#include <algorithm>

#include "platform/ads/HouseAdsSO.h"
#include "platform/ads/HouseInterstitialAd.h"

namespace rl {
namespace {

constexpr int kNoFill = 3;
constexpr int kInvalidRequest = 1;

}  // namespace

void HouseAdsProvider::Initialize(std::function<void()> onInitialized) {
    initialized_ = true;
    if (onInitialized) onInitialized();
}

void HouseAdsProvider::LoadInterstitial(const std::string& unitId, const AdRequest& request, LoadCallback callback) {
    if (!callback) return;
    if (unitId.empty()) {
        callback(nullptr, AdError{kInvalidRequest, "no ad unit id was given"});
        return;
    }
    if (behaviour == HouseAdBehaviour::FailLoad) {
        callback(nullptr, AdError{kNoFill, "no fill: house ads are set to fail every load"});
        return;
    }
    auto ads = HouseAdsSO::GetLocalFile();
    if (!ads || ads->creatives.empty()) {
        callback(nullptr, AdError{kNoFill, "no fill: there are no house ads in the content"});
        return;
    }
    // A creative named by a keyword of the request first; otherwise the next in turn, so the
    // player sees them all.
    const auto& creatives = ads->creatives;
    // end() stands for no match yet. Keywords are tried in request order, so the first keyword
    // that matches wins.
    auto chosen = creatives.end();
    for (const std::string& keyword : request.keywords) {
        chosen = std::find_if(creatives.begin(), creatives.end(), [&](const HouseAdCreative& c) {
            return !c.keyword.empty() && c.keyword == keyword;
        });
        if (chosen != creatives.end()) break;
    }
    // Keyword matches leave served_ alone and so do not use up a turn. With 3 creatives, served_
    // at 4 picks index 1.
    if (chosen == creatives.end()) chosen = creatives.begin() + (served_++ % int(creatives.size()));
    AdResponseInfo info{kProviderName, unitId, chosen->name};
    // The forced show failure is fixed here, so changing behaviour later does not affect ads
    // already loaded.
    auto ad = std::make_shared<HouseInterstitialAd>(scene_, *chosen, ads->closeCountdownSeconds, std::move(info),
                                                    behaviour == HouseAdBehaviour::FailShow);
    callback(std::move(ad), std::nullopt);
}

}  // namespace rl
