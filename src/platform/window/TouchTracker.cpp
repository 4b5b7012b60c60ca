/*
 * Gathers the downs, moves and ups that arrive between frames and turns them into one touch per
 * contact per frame. Down, Move, Up and CancelAll only change the contacts; TakeFrame reports them
 * and advances their phases, so it must run once a frame. A lifted contact stays listed until its
 * end has been reported.
 */
#include "platform/window/TouchTracker.h"

#include <algorithm>

namespace rl {

TouchTracker::Contact* TouchTracker::Find(std::int64_t key) {
    // Lifted contacts are skipped, so a key that comes down again before TakeFrame starts a new
    // contact and leaves the old one to finish.
    for (Contact& c : contacts_)
        if (c.key == key && !c.up) return &c;
    return nullptr;
}

bool TouchTracker::mouseDown() const {
    for (const Contact& c : contacts_)
        if (c.key == kMouseKey && !c.up) return true;
    return false;
}

int TouchTracker::FreeFingerId() const {
    for (int id = 0;; ++id) {
        // Lifted contacts still hold their ids until erased. If mouseFingerId_ is 0 and fingers 1
        // and 3 are listed, the result is 2.
        const bool taken = (id == mouseFingerId_) ||
                           std::any_of(contacts_.begin(), contacts_.end(),
                                       [id](const Contact& c) { return c.key != kMouseKey && c.fingerId == id; });
        if (!taken) return id;
    }
}

void TouchTracker::Down(std::int64_t key, Vec2 position) {
    if (Contact* c = Find(key)) {
        c->position = position;  // a repeated down: treat as a move
        return;
    }
    Contact c;
    c.key = key;
    c.fingerId = key == kMouseKey ? mouseFingerId_ : FreeFingerId();
    c.position = c.reported = position;
    c.began = true;
    contacts_.push_back(c);
}

void TouchTracker::Move(std::int64_t key, Vec2 position) {
    if (Contact* c = Find(key)) c->position = position;
}

void TouchTracker::Up(std::int64_t key, Vec2 position) {
    if (Contact* c = Find(key)) {
        c->position = position;
        c->up = true;
    }
}

void TouchTracker::CancelAll() {
    for (Contact& c : contacts_) {
        c.up = true;
        c.cancelled = true;
    }
}

std::vector<Touch> TouchTracker::TakeFrame() {
    // Drops contacts whose end went out in the previous call, which frees their finger ids.
    std::erase_if(contacts_, [](const Contact& c) { return c.ended; });
    std::vector<Touch> out;
    out.reserve(contacts_.size());
    for (Contact& c : contacts_) {
        Touch t;
        t.fingerId = c.fingerId;
        t.position = c.position;
        if (c.began) {
            // Seen for the first time: it begins now even if it has already lifted, and ends next frame.
            t.phase = TouchPhase::Began;
            c.began = false;
        } else {
            // Measured from the last reported position, so several moves within a frame add up to
            // one delta.
            t.deltaPosition = c.position - c.reported;
            if (c.up) {
                t.phase = c.cancelled ? TouchPhase::Canceled : TouchPhase::Ended;
                c.ended = true;
            } else {
                t.phase = t.deltaPosition != Vec2(0.f) ? TouchPhase::Moved : TouchPhase::Stationary;
            }
        }
        c.reported = c.position;
        out.push_back(t);
    }
    return out;
}

}  // namespace rl
