/*
 * Fills one entry of the room list from a record and attaches its join action; widgets that are
 * not assigned are skipped.
 */
#include "online/RoomItemButtonUI.h"

#include <algorithm>

#include "economy/XeInformationSO.h"
#include "economy/XeLibrarySO.h"
#include "frontend/NationListSO.h"
#include "online/RoomItem.h"
#include "platform/json/FieldIO.h"
#include "platform/ui/Button.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"

namespace rl {

// With 50 nations, an index of 500 shows the last flag and -3 the first. A negative bike index
// becomes 0, and a bike the catalogue does not return leaves the text empty.
void RoomItemButtonUI::SetUI(const RoomItem& roomItem) {
    if (NationIcon) {
        auto nations = NationListSO::GetLocalFile();
        NationIcon->icon.clear();
        if (nations && nations->Length() > 0)
            NationIcon->icon =
                FlagIconName(nations->nationItems[size_t(std::clamp(roomItem.Nt, 0, nations->Length() - 1))].flagDesign);
    }
    if (MasterNameText) MasterNameText->text = EscapeRichText(roomItem.Na);
    if (MasterXeNameText) {
        auto catalogue = XeLibrarySO::GetLocalFile();
        auto bike = catalogue ? catalogue->getXeInformationSO(std::max(0, roomItem.xeInd)) : nullptr;
        MasterXeNameText->text = bike ? EscapeRichText(bike->xeName) : "";
    }
}

// Adds a listener without removing earlier ones, so call it once for each new entry.
void RoomItemButtonUI::SetButtonEvent(std::function<void()> action) {
    if (JoinRoomButton) JoinRoomButton->onClick.AddListener(std::move(action));
}

RL_REGISTER_COMPONENT(RoomItemButtonUI)

}  // namespace rl
