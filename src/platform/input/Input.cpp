/*
 * Turns the raw reports gathered since the last frame into the state that readers see, keeping the
 * former keys for the down and up tests and starting the sums of mouse and scroll movement afresh.
 */
#include "platform/input/Input.h"

#include <utility>

namespace rl {

void Input::ReportMouseButton(int button, bool down) {
    if (button >= 0 && button < 3) pendingMouseButtons_[size_t(button)] = down;
}

void Input::BeginFrame() {
    previous_ = held_;
    for (size_t k = 0; k < kKeys; ++k) held_[k] = pendingHeld_[k] || pressedSince_[k];
    pressedSince_ = {};
    presses_ = std::exchange(pendingPresses_, {});
    mouseDelta_ = pendingMouseDelta_;
    pendingMouseDelta_ = Vec2(0.f);
    scroll_ = pendingScroll_;
    pendingScroll_ = 0.f;
    mousePosition_ = pendingMousePosition_;
    mouseButtons_ = pendingMouseButtons_;
    touches_ = pendingTouches_;
    text_ = std::move(pendingText_);
    // A moved-from string may still hold text.
    pendingText_.clear();
    pad_.BeginFrame();
    focusLost_ = std::exchange(pendingFocusLost_, false);
    // A finger that began or ended is reported once; afterwards it is held still until moved.
    for (Touch& t : pendingTouches_) {
        t.deltaPosition = Vec2(0.f);
        if (t.phase == TouchPhase::Began || t.phase == TouchPhase::Moved) t.phase = TouchPhase::Stationary;
    }
    // touches_ was copied above, so an ended finger is still seen for this one frame before it
    // goes.
    std::erase_if(pendingTouches_, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
}

}  // namespace rl
