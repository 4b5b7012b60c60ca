/*
 * Maps the game's interface events, menu themes and crowd cheers to clip names held in one
 * loadable resource. GetLocalFile fetches it by kPath, Fields exposes each name to a visitor, and
 * callers then read the strings directly or ask for a random cheer.
 */
#pragma once
// The game's interface sounds, menu themes and crowd cheers ("GAME SETTINGS/Music Sound SO"):
// each field names a clip (see AudioClip::Find).
#include <memory>
#include <string>
#include <vector>

#include "platform/core/ScriptableObject.h"

namespace rl {

// Holds names only, not audio data, so changing a sound means changing a string here and no code.
class MusicSoundSO : public ScriptableObject {
    RL_RESOURCE(MusicSoundSO)
public:
    // The key GetLocalFile passes to Resources::Load; it has to match the path under which the
    // resource is stored.
    static constexpr const char* kPath = "GAME SETTINGS/Music Sound SO";
    static std::shared_ptr<MusicSoundSO> GetLocalFile();

    // Each starts as an empty string and stays so until a visitor or caller fills it, so a reader
    // has to expect "" for a clip that was not set.
    std::string TranssisionSlideClip, PlayButtonClip, CanvasButtonButtonClip, TabButtonClip, ItemButtonClip,
        SelectButtonClip, EquipmentButtonClip, UnEquipmentButtonClip, AddAbilityClip, RecoverAbilityClip,
        FullAbilityClip, OKmessengerButtonClip, CANCELmessengerButtonClip, SingleLabelClip, PopupClip,
        CongratulationsClip, NotificationClip, QuestionClip, ErrorClip, WarningClip, PlayStateThemeClip,
        GarageStateThemeClip, RacerCustomThemeClip, InRoomThemeClip;
    // A clip listed twice is drawn twice as often, since the draw picks a position in the list and
    // not a distinct name.
    std::vector<std::string> CrowdReactionClips;

    // A cheer drawn at random; "" when the list is empty.
    std::string getRandom_ReactionClip() const;

    // The visitor must accept both a string and a vector of strings, as the last entry is a list.
    // A clip field added above also needs its line here, or it keeps its default.
    template <class V>
    void Fields(V& v) {
        v("TranssisionSlideClip", TranssisionSlideClip);
        v("PlayButtonClip", PlayButtonClip);
        v("CanvasButtonButtonClip", CanvasButtonButtonClip);
        v("TabButtonClip", TabButtonClip);
        v("ItemButtonClip", ItemButtonClip);
        v("SelectButtonClip", SelectButtonClip);
        v("EquipmentButtonClip", EquipmentButtonClip);
        v("UnEquipmentButtonClip", UnEquipmentButtonClip);
        v("AddAbilityClip", AddAbilityClip);
        v("RecoverAbilityClip", RecoverAbilityClip);
        v("FullAbilityClip", FullAbilityClip);
        v("OKmessengerButtonClip", OKmessengerButtonClip);
        v("CANCELmessengerButtonClip", CANCELmessengerButtonClip);
        v("SingleLabelClip", SingleLabelClip);
        v("PopupClip", PopupClip);
        v("CongratulationsClip", CongratulationsClip);
        v("NotificationClip", NotificationClip);
        v("QuestionClip", QuestionClip);
        v("ErrorClip", ErrorClip);
        v("WarningClip", WarningClip);
        v("PlayStateThemeClip", PlayStateThemeClip);
        v("GarageStateThemeClip", GarageStateThemeClip);
        v("RacerCustomThemeClip", RacerCustomThemeClip);
        v("InRoomThemeClip", InRoomThemeClip);
        v("CrowdReactionClips", CrowdReactionClips);
    }
};

}  // namespace rl
