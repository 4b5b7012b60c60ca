/*
 * Declares a panel whose ten handlers all pass a slot and a direction to one private step. The
 * widgets and the rider model are plain pointers supplied from outside, and the record is shared
 * with the save system. RefreshUI has to be called to bring the panel up to date, since Start does
 * not do it.
 */
#pragma once
// The rider clothing panel for a rider model that is already shown elsewhere: the same five
// slots, bounds and saving as the rider customisation screen, without a showroom or sounds.
#include <memory>

#include "economy/RacerSkinInformation.h"
#include "frontend/RacerSkinSlots.h"
#include "platform/core/Component.h"

namespace rl {

class GameObject;
class RacerSetting;
class Text;

class RacerSkinCanvasController : public Component {
    RL_COMPONENT(RacerSkinCanvasController)
public:
    // Not owned, and neither created nor looked up by this class. Without it every slot counts as
    // having no pieces: forward steps are refused, while steps back still work down to index 0.
    RacerSetting* racerSetting = nullptr;
    Text* HelmetIndexText = nullptr;
    Text* HandIndexText = nullptr;
    Text* ShirtIndexText = nullptr;
    Text* PantIndexText = nullptr;
    Text* ShoesIndexText = nullptr;
    std::shared_ptr<RacerSkinInformation> racerSkinInf;  // the save system's own record
    // Any of the text and button pointers may stay null; drawing skips those.
    GameObject* NextHelmetButton = nullptr;
    GameObject* PreHelmetButton = nullptr;
    GameObject* NextHandButton = nullptr;
    GameObject* PreHandButton = nullptr;
    GameObject* NextShirtButton = nullptr;
    GameObject* PreShirtButton = nullptr;
    GameObject* NextPantButton = nullptr;
    GameObject* PrePantButton = nullptr;
    GameObject* NextShoesButton = nullptr;
    GameObject* PreShoesButton = nullptr;

    void Start() override;
    // Takes the save system's record, dresses the model with it and writes the labels.
    void RefreshUI();

    void OnNextHelmet() { Change(RacerSkinSlot::Helmet, +1); }
    void OnPreHelmet() { Change(RacerSkinSlot::Helmet, -1); }
    void OnNextHand() { Change(RacerSkinSlot::Hand, +1); }
    void OnPreHand() { Change(RacerSkinSlot::Hand, -1); }
    void OnNextShift() { Change(RacerSkinSlot::Shirt, +1); }  // the shirt
    void OnPreShirt() { Change(RacerSkinSlot::Shirt, -1); }
    void OnNextPant() { Change(RacerSkinSlot::Pant, +1); }
    void OnPrePant() { Change(RacerSkinSlot::Pant, -1); }
    void OnNextShoes() { Change(RacerSkinSlot::Shoes, +1); }
    void OnPreShoes() { Change(RacerSkinSlot::Shoes, -1); }

    template <class V>
    void Fields(V& v) {
        // The record is left out of this list: it is fetched from the save system at run time.
        v("racerSetting", racerSetting);
        v("HelmetIndexText", HelmetIndexText);
        v("HandIndexText", HandIndexText);
        v("ShirtIndexText", ShirtIndexText);
        v("PantIndexText", PantIndexText);
        v("ShoesIndexText", ShoesIndexText);
        v("NextHelmetButton", NextHelmetButton);
        v("PreHelmetButton", PreHelmetButton);
        v("NextHandButton", NextHandButton);
        v("PreHandButton", PreHandButton);
        v("NextShirtButton", NextShirtButton);
        v("PreShirtButton", PreShirtButton);
        v("NextPantButton", NextPantButton);
        v("PrePantButton", PrePantButton);
        v("NextShoesButton", NextShoesButton);
        v("PreShoesButton", PreShoesButton);
    }

private:
    // Moves the slot by the sign of delta, one piece at a time whatever its size, then saves and
    // redraws; at an end of the slot it does nothing.
    void Change(RacerSkinSlot slot, int delta);
    // Built afresh on each call, so it follows the current pointers. The order must be that of the
    // slot list.
    RacerSkinLabels labels() const { return {HelmetIndexText, HandIndexText, ShirtIndexText, PantIndexText, ShoesIndexText}; }
    RacerSkinButtons buttons() const {
        // Next comes before previous in each pair, because ShowSlotEnds finds the buttons by
        // position.
        return {NextHelmetButton, PreHelmetButton, NextHandButton, PreHandButton, NextShirtButton,
                PreShirtButton,   NextPantButton,  PrePantButton,  NextShoesButton, PreShoesButton};
    }
};

}  // namespace rl
