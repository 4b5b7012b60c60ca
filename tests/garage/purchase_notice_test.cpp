// The "PURCHASED NEW BIKE !" notice on the garage, tapped as a player does: it sits clear of
// the two panels' titles, and goes as soon as another bike is put on show.
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/UiScreenReader.h"
#include "app/UiScript.h"
#include "app/UiScriptPlayer.h"
#include "garage/BikeInformationUI.h"
#include "garage/GarageCanvasController.h"
#include "support/MenuFixture.h"

namespace rl {
namespace {

class PurchaseNotice : public test::MenuFixture {
protected:
    static Text* TextUnder(GameObject& root, const std::string& wanted) {
        for (Text* t : root.GetComponentsInChildren<Text>())
            if (t->text == wanted) return t;
        return nullptr;
    }
    static bool Overlap(const GameObject& a, const GameObject& b) {
        const Vec4 p = FrameOf(a).screenBounds(), q = FrameOf(b).screenBounds();
        return p.x < q.z && q.x < p.z && p.y < q.w && q.y < p.w;
    }
    bool NoticeShown() { return UiScreenReader(scene_->System<UiSystem>()).HasText("PURCHASED NEW BIKE !"); }
};

TEST_F(PurchaseNotice, ClearsThePanelTitlesAndGoesWithTheBike) {
    Open();
    // The starter bike is free on a new profile: buying it brings the notice.
    ASSERT_EQ(Play("tap \"GARAGE\"\nwait-state GarageState\nwait 1\ntap \"BUY\"\nwait 0.4\n"), 0);
    ASSERT_TRUE(NoticeShown());
    GameObject* notice = Find("Messenger/Top Lite Messenger");
    ASSERT_NE(notice, nullptr);
    scene_->System<UiSystem>().UpdateLayout();
    Text* garageTitle = TextUnder(*Find("Menu Canvas/Garage State Pannel"), "GARAGE");
    ASSERT_NE(garageTitle, nullptr);
    const auto* bikePanel = GarageCanvasController::Instance->XeInformationPannel->GetComponent<BikeInformationUI>();
    ASSERT_NE(bikePanel, nullptr);
    EXPECT_FALSE(Overlap(*notice, garageTitle->gameObject()));
    EXPECT_FALSE(Overlap(*notice, bikePanel->XeNameText->gameObject()));

    ASSERT_EQ(Play("tap \"Scooter 150\"\nwait 0.2\n"), 0);
    EXPECT_FALSE(NoticeShown());
}

}  // namespace
}  // namespace rl
