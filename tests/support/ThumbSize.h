#pragma once
// A phone held sideways shows 915x412 CSS pixels: every control a finger can reach on a screen
// should be at least 44 of them each way, the least a thumb hits reliably.
#include <gtest/gtest.h>

#include "platform/core/GameObject.h"
#include "platform/ui/UiScreenReader.h"
#include "platform/ui/UiSystem.h"

namespace rl::test {

// Lays the interface out at a phone's size and checks the controls under `screen`; returns
// how many there were.
inline int ExpectThumbSizedOnAPhone(UiSystem& ui, const GameObject& screen) {
    ui.setScreenSize(Vec2(915.f, 412.f));
    const UiScreenReader reader(ui);
    int controls = 0;
    for (const VisibleControl& c : reader.controls()) {
        if (c.object != &screen && !c.object->transform().IsChildOf(screen.transform())) continue;
        ++controls;
        const Vec4 box = ui.NodeOf(*c.object)->frame.screenBounds();
        EXPECT_GE(box.z - box.x, 44.f) << c.object->name();
        EXPECT_GE(box.w - box.y, 44.f) << c.object->name();
    }
    return controls;
}

}  // namespace rl::test
