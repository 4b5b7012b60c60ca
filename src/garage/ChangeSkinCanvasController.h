#pragma once
// The garage's skin shop: the viewed bike's paints, a preview on the model when one is
// tapped, and buying it for medals. A bike records only the paint it wears, so buying is
// what makes it wear the paint (and wearing an earlier one again means buying it again).
#include <string>

#include "garage/ButtonRebinding.h"

#include "platform/core/Component.h"
#include "platform/core/SceneInstance.h"

namespace rl {

class Button;
class GameObject;
class Text;
class ViewSkinCanvasController;

class ChangeSkinCanvasController : public Component, public SceneInstance<ChangeSkinCanvasController> {
    RL_COMPONENT(ChangeSkinCanvasController)
public:
    static constexpr const char* kQuestionHeader = "PURCHASE SKIN?";
    static constexpr const char* kSuccessNotice = "PRUCHASE SUCCESS!";
    static constexpr const char* kErrorHeader = "ERROR !!!";

    GameObject* contentTransform = nullptr;
    std::string SkinItemButtonObject = "Interface/Skin Item Button";
    Button* PurchaseSkinButton = nullptr;
    Text* skinPriceLabel = nullptr;
    // Our own additions, wired at start: the close button and the close-up viewer.
    Button* CloseButton = nullptr;
    Button* ViewButton = nullptr;
    ViewSkinCanvasController* viewSkinCanvas = nullptr;
    int previewSkinIndex = 0;  // the paint on the model now

    void Start() override;
    void RefreshUI();
    void OnCloseButton();
    void OnTapSkin(int skinIndex);
    void OnPurchaseSkin(int skinIndex);
    void OnViewButton();

    template <class V>
    void Fields(V& v) {
        v("contentTransform", contentTransform);
        v("SkinItemButtonObject", SkinItemButtonObject);
        v("PurchaseSkinButton", PurchaseSkinButton);
        v("skinPriceLabel", skinPriceLabel);
        v("CloseButton", CloseButton);
        v("ViewButton", ViewButton);
        v("viewSkinCanvas", viewSkinCanvas);
    }

private:
    ButtonRebinding purchaseAction_;
    void RefreshSkinList();
    void BuyNow(int skinIndex, int32_t price);
    void FitListToContent();
};

}  // namespace rl
