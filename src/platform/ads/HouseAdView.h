#pragma once
// The full-screen house ad: the creative's picture, headline and text, and a countdown after
// which the close button appears. The whole screen takes the touches while it is up.
#include <functional>
#include <string>

#include "platform/ads/HouseAdsSO.h"
#include "platform/core/Component.h"

namespace rl {

class GameObject;
class Text;
class UiImage;

class HouseAdView : public Component {
    RL_COMPONENT(HouseAdView)
public:
    Text* headlineText = nullptr;
    Text* bodyText = nullptr;
    Text* callToActionText = nullptr;
    Text* countdownText = nullptr;
    UiImage* pictureImage = nullptr;
    UiImage* iconImage = nullptr;
    UiImage* accentImage = nullptr;
    UiImage* callToActionImage = nullptr;
    GameObject* closeButton = nullptr;

    // Fills the view and starts the countdown; `onClose` runs when the player closes it.
    void Begin(const HouseAdCreative& creative, float countdownSeconds, std::function<void()> onClose);
    float secondsLeft() const { return secondsLeft_; }
    bool canClose() const { return secondsLeft_ <= 0.f; }
    // The close button's click (ignored before the countdown ends).
    void OnCloseButton();

    // Told when the view goes, however it goes (closed, or the scene ending).
    std::function<void()> onDestroyed;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    template <class V>
    void Fields(V& v) {
        v("headlineText", headlineText);
        v("bodyText", bodyText);
        v("callToActionText", callToActionText);
        v("countdownText", countdownText);
        v("pictureImage", pictureImage);
        v("iconImage", iconImage);
        v("accentImage", accentImage);
        v("callToActionImage", callToActionImage);
        v("closeButton", closeButton);
    }

private:
    void ShowCountdown();

    float secondsLeft_ = 0.f;
    std::function<void()> onClose_;
    bool wired_ = false;
};

}  // namespace rl
