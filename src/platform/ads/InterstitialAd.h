#pragma once
// One loaded full-screen advertisement, as an ad provider hands it to the game. The game asks
// whether it can be shown, shows it once, hears when it closes or fails to open, and destroys
// it. Every event is raised on the main thread.
#include <string>
#include <vector>

#include "platform/core/Event.h"

namespace rl {

// What a provider reports when something went wrong; turned into text for the log.
struct AdError {
    int code = 0;
    std::string message;
    std::string ToString() const { return "code " + std::to_string(code) + ": " + message; }
};

// Who served an ad, for the log.
struct AdResponseInfo {
    std::string provider;
    std::string unitId;
    std::string creative;
    std::string ToString() const { return provider + " served '" + creative + "' for unit " + unitId; }
};

// What a load asks for: the keywords the provider may use to pick a creative.
struct AdRequest {
    std::vector<std::string> keywords;
    AdRequest& AddKeyword(std::string keyword) {
        keywords.push_back(std::move(keyword));
        return *this;
    }
};

class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;

    virtual bool CanShowAd() const = 0;
    virtual void Show() = 0;
    // Takes the ad off the screen if it is there (without a closed event) and frees it.
    virtual void Destroy() = 0;
    virtual AdResponseInfo GetResponseInfo() const = 0;

    Event<> OnAdFullScreenContentOpened;
    Event<> OnAdFullScreenContentClosed;
    Event<AdError> OnAdFullScreenContentFailed;
};

}  // namespace rl
