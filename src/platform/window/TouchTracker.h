#pragma once
// Turns pointer events into the touches of each frame: real fingers, and the left mouse
// button acting as one more finger so that touch controls work on a desktop.
//
// Fingers get small ids: the lowest number not held by another finger. The mouse's finger
// uses a fixed id (0 where no touch screen exists, so that "the first touch" is the mouse;
// -1 once there is one, so that it never shadows a real finger). A finger that goes down and
// up between two frames is still seen: it begins in one frame and ends in the next.
#include <cstdint>
#include <vector>

#include "platform/input/Input.h"

namespace rl {

class TouchTracker {
public:
    // Positions in pixels, origin at the bottom left.
    void MouseDown(Vec2 position) { Down(kMouseKey, position); }
    void MouseMove(Vec2 position) { Move(kMouseKey, position); }
    void MouseUp(Vec2 position) { Up(kMouseKey, position); }
    void FingerDown(std::int64_t finger, Vec2 position) { Down(FingerKey(finger), position); }
    void FingerMove(std::int64_t finger, Vec2 position) { Move(FingerKey(finger), position); }
    void FingerUp(std::int64_t finger, Vec2 position) { Up(FingerKey(finger), position); }
    // Every contact ends as cancelled (the window lost focus).
    void CancelAll();

    void setMouseFingerId(int id) { mouseFingerId_ = id; }
    int mouseFingerId() const { return mouseFingerId_; }
    bool mouseDown() const;

    // The touches of the frame just gathered; afterwards contacts that ended are forgotten.
    std::vector<Touch> TakeFrame();

private:
    // Real fingers keep their device ids as keys; the mouse uses one no device gives out.
    static constexpr std::int64_t kMouseKey = INT64_MIN;
    static std::int64_t FingerKey(std::int64_t finger) { return finger == kMouseKey ? kMouseKey + 1 : finger; }

    struct Contact {
        std::int64_t key = 0;
        int fingerId = 0;
        Vec2 position{0.f};
        Vec2 reported{0.f};  // where the last frame saw it
        bool began = false;  // not yet reported as begun
        bool up = false;
        bool cancelled = false;
        bool ended = false;  // its end has been reported
    };

    void Down(std::int64_t key, Vec2 position);
    void Move(std::int64_t key, Vec2 position);
    void Up(std::int64_t key, Vec2 position);
    Contact* Find(std::int64_t key);
    int FreeFingerId() const;

    std::vector<Contact> contacts_;
    int mouseFingerId_ = 0;
};

}  // namespace rl
