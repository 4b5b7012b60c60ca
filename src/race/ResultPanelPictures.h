#pragma once
// The pictures both result panels show: the chosen bike in its paint and the parts in its
// equipment slots, gathered from the save and written into the panel's images.
#include <string>
#include <vector>

namespace rl {

class UiImage;

struct ResultPanelPictures {
    std::string bikeSkin;
    std::vector<std::string> itemIcons;  // one per equipment slot, "" for an empty one

    // The player's chosen bike as the save holds it now.
    static ResultPanelPictures OfChosenBike();
    // Every slot image gets its part's picture; an empty slot's image is hidden.
    void ShowOn(UiImage* bikeImage, const std::vector<UiImage*>& slotImages) const;
};

}  // namespace rl
