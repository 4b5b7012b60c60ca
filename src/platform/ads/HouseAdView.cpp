/*
 * Fills the ad screen from a creative, counts down in Update and accepts a close once the time is
 * out. Begin stores the callback and the time, wires the button and draws the first countdown; the
 * first permitted click then runs the callback. Widget pointers may be null, and those parts are
 * skipped.
 */
#include "platform/ads/HouseAdView.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/json/FieldIO.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"

namespace rl {

void HouseAdView::Begin(const HouseAdCreative& creative, float countdownSeconds, std::function<void()> onClose) {
    onClose_ = std::move(onClose);
    secondsLeft_ = std::max(countdownSeconds, 0.f);
    if (headlineText) headlineText->text = creative.headline;
    if (bodyText) bodyText->text = creative.body;
    if (callToActionText) callToActionText->text = creative.callToAction;
    if (pictureImage) {
        pictureImage->texture = creative.picture;
        pictureImage->gameObject().SetActive(!creative.picture.empty());
    }
    if (iconImage) iconImage->icon = creative.icon;
    if (accentImage) accentImage->color = creative.accent;
    if (callToActionImage) callToActionImage->color = creative.accent;
    // Wires the button now instead of waiting for the lifecycle call; wired_ keeps a second call
    // from adding a second listener.
    Start();
    ShowCountdown();
}

void HouseAdView::Start() {
    if (wired_) return;
    if (Button* button = closeButton ? closeButton->GetComponent<Button>() : nullptr) {
        button->onClick.AddListener([this] { OnCloseButton(); });
        wired_ = true;
    }
}

// Real seconds: the ad counts down the same whatever the game's time scale.
void HouseAdView::Update() {
    if (secondsLeft_ <= 0.f) return;
    secondsLeft_ = std::max(0.f, secondsLeft_ - time().unscaledDeltaTime);
    ShowCountdown();
}

void HouseAdView::ShowCountdown() {
    if (countdownText) {
        countdownText->gameObject().SetActive(!canClose());
        // Rounded up: 4.2 seconds left reads 5, and 1 stays until the time runs out.
        countdownText->text = "Close in " + std::to_string(int(std::ceil(secondsLeft_)));
    }
    if (closeButton) closeButton->SetActive(canClose());
}

void HouseAdView::OnCloseButton() {
    if (!canClose() || !onClose_) return;
    // The callback removes this view; keep it out of our members from here on.
    auto close = std::move(onClose_);
    // A moved-from std::function has no specified state, so it is emptied here for the check above
    // to stop a second click.
    onClose_ = nullptr;
    close();
}

void HouseAdView::OnDestroy() {
    if (auto gone = std::move(onDestroyed)) gone();
}

RL_REGISTER_COMPONENT(HouseAdView)

}  // namespace rl
