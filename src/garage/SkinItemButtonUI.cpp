/*
 * Dresses one paint button with picture, name and border colour, and hooks up its click.
 */
#include "garage/SkinItemButtonUI.h"

#include "economy/SkinItem.h"
#include "platform/core/GameObject.h"
#include "platform/json/FieldIO.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"

namespace rl {

void SkinItemButtonUI::SetUI(const SkinItem& skinItem, bool isEquipment, std::function<void()> onClick) {
    if (SkinIcon) SkinIcon->texture = skinItem.SkinIcon;
    // Only wearing counts here: a paint that is owned but not worn gets unPurchaseColor too.
    if (bodder) bodder->color = isEquipment ? equipedColor : unPurchaseColor;
    if (SkinNameText) SkinNameText->text = skinItem.SkinName;
    // An empty callback adds no listener.
    if (Button* button = GetComponent<Button>(); button && onClick) button->onClick.AddListener(std::move(onClick));
}

RL_REGISTER_COMPONENT(SkinItemButtonUI)

}  // namespace rl
