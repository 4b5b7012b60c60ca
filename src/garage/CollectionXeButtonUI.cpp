/*
 * Fills and colours one row of the bike list from the catalogue and the player's saves. The row
 * keeps no bike index of its own: whoever creates it passes the index to SetUI, sets the highlight
 * separately and supplies the click action.
 */
#include "garage/CollectionXeButtonUI.h"

#include "economy/GameMathf.h"
#include "economy/SaveLoadSystem.h"
#include "economy/XeInformationSO.h"
#include "economy/XeLibrarySO.h"
#include "platform/core/GameObject.h"
#include "platform/json/FieldIO.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"

namespace rl {

void CollectionXeButtonUI::SetUI(int xeIndex, bool isUsing) {
    auto catalogue = XeLibrarySO::GetLocalFile();
    auto bike = catalogue ? catalogue->getXeInformationSO(xeIndex) : nullptr;
    if (XeNameText) XeNameText->text = bike ? bike->xeName : std::string();
    if (UsingTick) UsingTick->SetActive(isUsing);
    if (XeStatusText) {
        SaveLoadSystem* saves = SaveLoadSystem::Instance;
        bool owned = false;
        if (saves && xeIndex >= 0 && xeIndex < int(saves->chosenBikeInformations().size()))
            owned = saves->chosenBikeInformations()[size_t(xeIndex)].isPurchased();
        const int32_t price = bike ? bike->getXePrice().value_or(0) : 0;
        // Ownership wins over price, and a missing price counts as 0. An unowned bike at 0
        // therefore reads "FREE", while one with another price shows the amount followed by
        // "coins".
        XeStatusText->text = owned ? "OWNED" : price == 0 ? "FREE" : GameMathf::ToMoneyString(price) + " coins";
    }
}

void CollectionXeButtonUI::SetButtonEnable(bool isEnable) {
    if (UiImage* background = GetComponent<UiImage>()) background->color = isEnable ? EnableButtonColor : DisableButtonColor;
    const Vec4 label = isEnable ? EnableLabelColor : DisableLabelColor;
    if (XeNameText) XeNameText->color = label;
    // The status line uses the name's colour at three quarters of its opacity, so an alpha of 1
    // becomes 0.75.
    if (XeStatusText) XeStatusText->color = Vec4(label.x, label.y, label.z, label.w * 0.75f);
    if (UiImage* tick = UsingTick ? UsingTick->GetComponent<UiImage>() : nullptr) tick->color = label;
}

void CollectionXeButtonUI::SetButtonEvent(std::function<void()> action) {
    // Adds a listener without removing earlier ones, so call it once per row; a second call would
    // make one click run both actions. An empty action is ignored.
    if (Button* button = GetComponent<Button>(); button && action) button->onClick.AddListener(std::move(action));
}

RL_REGISTER_COMPONENT(CollectionXeButtonUI)

}  // namespace rl
