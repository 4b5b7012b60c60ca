#pragma once
// The garage's bike collection: a row per catalogue bike, the viewed bike's information, and
// either its USE button (bought) or its price and BUY button (not bought). Buying does not
// choose the bike for racing; USE does.
#include <string>

#include "garage/ButtonRebinding.h"

#include "platform/core/Component.h"
#include "platform/core/SceneInstance.h"

namespace rl {

class Button;
class GameObject;
class Text;

class GarageCanvasController : public Component, public SceneInstance<GarageCanvasController> {
    RL_COMPONENT(GarageCanvasController)
public:
    static constexpr float kRowSpacing = 5.f;
    static constexpr const char* kPurchaseFailHeader = "PURCHASE FAIL:";
    static constexpr const char* kPurchasedNotice = "PURCHASED NEW BIKE !";

    GameObject* CollectionContent = nullptr;
    std::string CollectionButtonUI = "Interface/Collection Xe Button";
    GameObject* XeInformationPannel = nullptr;
    GameObject* PurchasedUI = nullptr;
    GameObject* UnPaidUI = nullptr;
    Text* xePriceText = nullptr;
    Button* PurchaseButton = nullptr;
    Button* UseButton = nullptr;  // on the bought panel; wired at start

    void Start() override;
    void RefreshUI();
    void RefreshCollection();
    void OnUseXeButton();
    // The purchase button's action, bound for the viewed bike at its price.
    void OnPurchaseXe(int xeIndex, int32_t price);

    template <class V>
    void Fields(V& v) {
        v("CollectionContent", CollectionContent);
        v("CollectionButtonUI", CollectionButtonUI);
        v("XeInformationPannel", XeInformationPannel);
        v("PurchasedUI", PurchasedUI);
        v("UnPaidUI", UnPaidUI);
        v("xePriceText", xePriceText);
        v("PurchaseButton", PurchaseButton);
        v("UseButton", UseButton);
    }

private:
    ButtonRebinding purchaseAction_;
    void OnSelectXe(int xeIndex);
    void ShowViewedBike(int xeIndex);
};

}  // namespace rl
