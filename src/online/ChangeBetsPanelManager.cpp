/*
 * Lets the player enter a new bet and hands it to the room once it parses and their coins cover
 * it. RefreshUI fills the field with the match's present bet, and OnApplyButton reads the field
 * back through ParseBet.
 */
#include "online/ChangeBetsPanelManager.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "chat/ChatText.h"
#include "economy/GameMathf.h"
#include "economy/InMatchInformationSO.h"
#include "economy/SaveLoadSystem.h"
#include "frontend/MessengerManager.h"
#include "online/InRoomMainStateController.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/json/FieldIO.h"

namespace rl {

// With a maximum of 1000, "1,500" gives 1000, "+20" gives 20 and "-5" gives 0, while "12a" and an
// empty text give no value.
std::optional<int32_t> ChangeBetsPanelManager::ParseBet(std::string_view text, int32_t maxBet) {
    std::string digits = TrimWhiteSpace(text);
    std::erase(digits, ',');
    // from_chars takes a minus sign but no plus.
    if (!digits.empty() && digits.front() == '+') digits.erase(digits.begin());
    int32_t value = 0;
    const char* end = digits.data() + digits.size();
    const auto [ptr, ec] = std::from_chars(digits.data(), end, value);
    // Parsing must reach the end of the text. A number too big for 32 bits is refused, not cut to
    // the maximum.
    if (digits.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    // The inner max keeps the upper bound from falling below 0, which std::clamp doesn't allow.
    return std::clamp(value, 0, std::max(0, maxBet));
}

void ChangeBetsPanelManager::Start() {
    WireClick(ApplyButton, [this] { OnApplyButton(); });
    WireClick(CloseButton, [] {
        if (InRoomMainStateController* room = InRoomMainStateController::Instance) room->CloseChangeBetPannel();
    });
}

void ChangeBetsPanelManager::RefreshUI() {
    auto match = InMatchInformationSO::GetLocalFile();
    if (betsInputField && match) betsInputField->setText(GameMathf::ToMoneyString(match->getBetValue().value_or(0)));
}

void ChangeBetsPanelManager::OnApplyButton() {
    auto match = InMatchInformationSO::GetLocalFile();
    if (!betsInputField || !match) return;
    const std::optional<int32_t> bet = ParseBet(betsInputField->text(), match->maxBet());
    // Text that isn't a number is ignored without a message.
    if (!bet) return;
    SaveLoadSystem* save = SaveLoadSystem::Instance;
    // The coins are only compared here, not taken.
    if (save && save->playerData().getMoney() >= int64_t(*bet)) {
        if (InRoomMainStateController* room = InRoomMainStateController::Instance) room->OnChangeBet(*bet);
        return;
    }
    if (MessengerManager* messenger = MessengerManager::Instance)
        messenger->Open_SingleOk_UImessenger(MessengerType::Warning, "ERROR",
                                             "You not have enough <b>" + GameMathf::ToMoneyString(*bet) + " coin</b>");
}

RL_REGISTER_COMPONENT(ChangeBetsPanelManager)

}  // namespace rl
