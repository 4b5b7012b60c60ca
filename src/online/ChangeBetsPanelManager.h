#pragma once
// The master's bet editor on the in-room screen: a whole number of coins, typed with or
// without the "," of grouped money text, kept between 0 and the match's highest stake.
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/core/Component.h"

namespace rl {

class GameObject;
class InputField;

class ChangeBetsPanelManager : public Component {
    RL_COMPONENT(ChangeBetsPanelManager)
public:
    InputField* betsInputField = nullptr;
    GameObject* ApplyButton = nullptr;
    GameObject* CloseButton = nullptr;

    void Start() override;
    void RefreshUI();
    void OnApplyButton();

    // The typed bet within 0..maxBet; none for text that is no whole 32-bit number once the
    // separators are gone.
    static std::optional<int32_t> ParseBet(std::string_view text, int32_t maxBet);

    template <class V>
    void Fields(V& v) {
        v("betsInputField", betsInputField);
        v("ApplyButton", ApplyButton);
        v("CloseButton", CloseButton);
    }
};

}  // namespace rl
