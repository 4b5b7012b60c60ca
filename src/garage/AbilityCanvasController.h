#pragma once
// The garage's ability screen: the viewed bike's four abilities, its unspent points, buying a
// point with coins, spending one on an ability, taking one back, and resetting every level.
#include "economy/AbilityType.h"
#include "platform/core/Component.h"
#include "platform/core/SceneInstance.h"

namespace rl {

class AbilityPannel;
class Button;
class GameObject;
class Text;

class AbilityCanvasController : public Component, public SceneInstance<AbilityCanvasController> {
    RL_COMPONENT(AbilityCanvasController)
public:
    static constexpr const char* kPurchaseFailHeader = "PURCHASED FAIL";

    Text* current_NotUsedAP_Value = nullptr;
    GameObject* BuyAP_Button = nullptr;
    Text* BuyAP_PriceText = nullptr;
    AbilityPannel* EngineForce_AP = nullptr;
    AbilityPannel* MaxSpeed_AP = nullptr;
    AbilityPannel* OverflowDuration_AP = nullptr;
    AbilityPannel* DashForce_AP = nullptr;
    int apPrice = 0;
    int viewXeIndex = 0;
    // Wired at start: the reset button, and the take-back buttons of the four panels.
    GameObject* ResetAP_Button = nullptr;
    GameObject* EngineForce_RecoverButton = nullptr;
    GameObject* MaxSpeed_RecoverButton = nullptr;
    GameObject* OverflowDuration_RecoverButton = nullptr;
    GameObject* DashForce_RecoverButton = nullptr;

    void Start() override;
    void RefreshUI();
    void OnBuyAP();
    void OnResetAP();
    void OnAddAbility(AbilityType type);
    void OnRecoverAbility(AbilityType type);

    template <class V>
    void Fields(V& v) {
        v("current_NotUsedAP_Value", current_NotUsedAP_Value);
        v("BuyAP_Button", BuyAP_Button);
        v("BuyAP_PriceText", BuyAP_PriceText);
        v("EngineForce_AP", EngineForce_AP);
        v("MaxSpeed_AP", MaxSpeed_AP);
        v("OverflowDuration_AP", OverflowDuration_AP);
        v("DashForce_AP", DashForce_AP);
        v("apPrice", apPrice);
        v("viewXeIndex", viewXeIndex);
        v("ResetAP_Button", ResetAP_Button);
        v("EngineForce_RecoverButton", EngineForce_RecoverButton);
        v("MaxSpeed_RecoverButton", MaxSpeed_RecoverButton);
        v("OverflowDuration_RecoverButton", OverflowDuration_RecoverButton);
        v("DashForce_RecoverButton", DashForce_RecoverButton);
    }

private:
    void Refresh_NotUsedAP();
    void RefreshPannels();
    AbilityPannel* PannelOf(AbilityType type) const;
};

}  // namespace rl
