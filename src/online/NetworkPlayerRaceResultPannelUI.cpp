/*
 * Fills one rider's result card each time it is enabled. RefreshUI first falls back to the time-up
 * look, then works out whether the card belongs to this client's rider or the other one, and takes
 * identity and result from the matching source: the save file and the game's own result, or the
 * opponent's data held in the match information. The findings are gathered in shown_, and the
 * labels, flag and colours are set from them, so shown() mirrors what the card displays.
 */
#include "online/NetworkPlayerRaceResultPannelUI.h"

#include "economy/InMatchInformationSO.h"
#include "economy/SaveLoadSystem.h"
#include "frontend/NationListSO.h"
#include "online/NetworkGameController.h"
#include "platform/core/GameObject.h"
#include "platform/core/NumberText.h"
#include "platform/json/FieldIO.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"

namespace rl {
namespace {

// A card may leave any of its objects unwired; a null one is passed over.
void Show(GameObject* object, bool visible) {
    if (object) object->SetActive(visible);
}

void Set(Text* label, const std::string& text) {
    if (label) label->text = text;
}

}  // namespace

void NetworkPlayerRaceResultPannelUI::OnEnable() { RefreshUI(); }

// Starts from a fresh Shown, whose timeUp is true, with the value fields hidden. Only a result
// that is not timed out turns the card over to its values, so nothing from an earlier race can
// linger.
void NetworkPlayerRaceResultPannelUI::RefreshUI() {
    shown_ = Shown{};
    Show(timeUpPannel, true);
    for (GameObject* field : {timeField, speedField, wheeliePointField}) Show(field, false);

    auto match = InMatchInformationSO::GetLocalFile();
    const NetworkGameController* game = NetworkGameController::Instance;
    if (!match || !game) {
        for (Text* t : {playerNameLabel, nationLabel, timeValueLabel, speedValueLabel, wheeliePointValueLabel}) Set(t, "");
        if (nationIcon) nationIcon->icon.clear();
        return;
    }
    // Compares two flags instead of testing one: on the opponent's client match->isMaster is
    // false, so the card with isMaster false is the local one there, and the master's card shows
    // the other rider.
    const bool local = isMaster == match->isMaster;
    RaceResult result;
    int32_t nationIndex = 0;
    if (local) {
        SaveLoadSystem* saves = SaveLoadSystem::Instance;
        if (saves) {
            shown_.name = saves->playerData().PlayerName;
            nationIndex = saves->playerData().NationIndex;
        }
        result = game->mine_RaceResult();
    } else {
        const PlayerData other = match->getOcPlayerData();
        shown_.name = other.PlayerName;
        nationIndex = other.NationIndex;
        result = game->oc_RaceResult();
    }
    // An unknown nation index leaves name and flag empty, since shown_ was reset above.
    if (auto nations = NationListSO::GetLocalFile())
        if (const NationItem* nation = nations->getNationItem(nationIndex)) {
            shown_.nation = nation->NationLabel;
            shown_.flag = FlagIconName(nation->flagDesign);
        }
    shown_.timeUp = result.isTimeUp;
    shown_.win = result.isWin;
    shown_.draw = game->raceIsDraw();
    // A rider without values ran out of time, unless nobody rode (the other left before the
    // fight) or the other rider left the race before crossing the line.
    if (game->wonByWalkover()) shown_.timeUpText = local ? "<b>WALKOVER</b>" : "<b>LEFT THE RACE</b>";
    else if (!local && game->is_OcLeftRoom && !game->ocIsDone()) shown_.timeUpText = "<b>LEFT THE RACE</b>";
    else shown_.timeUpText = "<b>TIME UP</b>";
    // The unit travels inside the value text with its own size tag: a time of 12.5 becomes 12.50
    // followed by the s.
    if (!result.isTimeUp) {
        shown_.time = FormatFixed(result.time, 2) + "<size=30>s</size>";
        shown_.speed = FormatFixed(result.speed, 0) + " <size=30>km/h</size>";
        shown_.wheeliePoint = FormatFixed(result.RacePoint, 0);
        Show(timeUpPannel, false);
        for (GameObject* field : {timeField, speedField, wheeliePointField}) Show(field, true);
    }

    // A name is the player's own text: shown as typed, never taken for markup.
    if (playerNameLabel) {
        playerNameLabel->richText = false;
        playerNameLabel->text = shown_.name;
    }
    Set(nationLabel, shown_.nation);
    if (nationIcon) nationIcon->icon = shown_.flag;
    Set(timeValueLabel, shown_.time);
    Set(speedValueLabel, shown_.speed);
    Set(wheeliePointValueLabel, shown_.wheeliePoint);
    Set(timeUpLabel, shown_.timeUpText);
    // The words in the colour of what they mean for this rider: a walkover is won.
    if (timeUpLabel) timeUpLabel->color = result.isWin ? WinBodderColor : LoseBoderColor;
    // The draw is tested first, so on equal times the frame takes the draw colour whatever isWin
    // says.
    if (frameImage) frameImage->color = shown_.draw ? DrawBorderColor : result.isWin ? WinBodderColor : LoseBoderColor;
}

RL_REGISTER_COMPONENT(NetworkPlayerRaceResultPannelUI)

}  // namespace rl
