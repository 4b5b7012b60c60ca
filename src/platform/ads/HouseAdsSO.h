#pragma once
// What the house ads advertise ("Ads/House Ads"): the game's own bikes, paints and online
// play, each a picture with a headline and a line of text, and how long the close button
// waits.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/ScriptableObject.h"
#include "platform/core/Types.h"

namespace rl {

struct HouseAdCreative {
    std::string name;       // for the log
    std::string keyword;    // a request carrying it prefers this creative
    std::string headline;
    std::string body;
    std::string callToAction;
    std::string picture;    // a content picture; empty: the icon alone
    std::string icon;       // a built-in icon beside the headline
    Vec4 accent{1.f, 0.52f, 0.f, 1.f};

    template <class V>
    void Fields(V& v) {
        v("name", name);
        v("keyword", keyword);
        v("headline", headline);
        v("body", body);
        v("callToAction", callToAction);
        v("picture", picture);
        v("icon", icon);
        v("accent", accent);
    }
};

class HouseAdsSO : public ScriptableObject {
    RL_RESOURCE(HouseAdsSO)
public:
    static constexpr const char* kPath = "Ads/House Ads";
    static std::shared_ptr<HouseAdsSO> GetLocalFile();

    float closeCountdownSeconds = 5.f;
    std::vector<HouseAdCreative> creatives;

    template <class V>
    void Fields(V& v) {
        v("closeCountdownSeconds", closeCountdownSeconds);
        v("creatives", creatives);
    }
};

}  // namespace rl
