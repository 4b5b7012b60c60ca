// A screen's rebound action replaces only what it put on the button: the button's own
// listeners (its click sound) stay.
#include <gtest/gtest.h>

#include <string>

#include "garage/ButtonRebinding.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"

namespace rl {
namespace {

TEST(ButtonRebinding, ReplacesOnlyItsOwnAction) {
    Scene scene;
    Button& a = scene.CreateGameObject("A").AddComponent<Button>();
    Button& b = scene.CreateGameObject("B").AddComponent<Button>();
    std::string heard;
    a.onClick.AddListener([&] { heard += "click "; });
    ButtonRebinding binding;
    binding.Bind(&a, [&] { heard += "first "; });
    binding.Bind(&a, [&] { heard += "second "; });
    a.onClick.Invoke();
    EXPECT_EQ(heard, "click second ");

    // Moved to another button: the first loses it.
    heard.clear();
    binding.Bind(&b, [&] { heard += "third "; });
    a.onClick.Invoke();
    b.onClick.Invoke();
    EXPECT_EQ(heard, "click third ");
    binding.Clear();
    EXPECT_EQ(b.onClick.listenerCount(), 0);
    EXPECT_EQ(a.onClick.listenerCount(), 1);
}

}  // namespace
}  // namespace rl
