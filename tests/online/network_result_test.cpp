// The online result panel: the stake settled (twice the stake to the winner, nothing more to
// the loser), the texts, and both riders' cards as each client sees them.
#include <gtest/gtest.h>

#include "economy/GameMathf.h"
#include "economy/SaveLoadSystem.h"
#include "economy/UnifiedConstantSO.h"
#include "online/NetRaceFixture.h"
#include "online/NetworkPlayEndingUI.h"
#include "online/NetworkPlayerRaceResultPannelUI.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"

namespace rl {
namespace {

// Rides a race between two riders to its verdict, then checks what the result panel pays and what
// it and the two rider cards show. RaceTo has to come first in a test, since the panel and cards
// have a result to show only once it is calculated. The stake cases then call RefreshUI directly
// and compare the saved balance before and after, while the card tests activate the panel object
// and read the cards under it. Panel and cards are reached through the shared
// GamePlayCanvasManager instance, and the coins through SaveLoadSystem.
class NetworkResult : public test::NetRaceFixture {
protected:
    NetworkPlayEndingUI& Panel() {
        GameObject* object = GamePlayCanvasManager::Instance->NetworkPlayEndingPannel;
        EXPECT_TRUE(object);
        return *object->GetComponent<NetworkPlayEndingUI>();
    }
    // Picks the card by its isMaster flag, so the order of the cards under the panel does not
    // matter. Returns null when no card has that role, which is why callers assert on the result
    // before using it.
    NetworkPlayerRaceResultPannelUI* Card(bool masterCard) {
        GameObject* object = GamePlayCanvasManager::Instance->NetworkPlayEndingPannel;
        for (auto* card : object->GetComponentsInChildren<NetworkPlayerRaceResultPannelUI>(true))
            if (card->isMaster == masterCard) return card;
        return nullptr;
    }
    // A whole race to its verdict: the scene's rider finishes at `sceneTime`, the other at
    // `otherTime` (< 0: never).
    void RaceTo(bool sceneIsMaster, int stake, float sceneTime, float otherTime, const std::string& otherName = "Rival") {
        Prepare(sceneIsMaster, otherName);
        // The stake is set after Prepare and before the fight starts, so the whole race runs with
        // it in place.
        InMatchInformationSO::GetLocalFile()->setBetValue(stake);
        ReadyAndFight(sceneIsMaster);
        Run(9.f);
        // The other rider's finish is reported before the scene's, whatever the two times are.
        // With 8.0 against 8.5 the slower result comes first and the scene's rider must still win,
        // so the verdict has to follow the times and not the order of arrival.
        if (otherTime >= 0.f) OtherFinishes(otherTime);
        Frames(2);
        SceneFinishes(sceneTime);
        // When the other rider never finishes, the verdict has to come without its result, and
        // this wait covers that too.
        ASSERT_TRUE(FramesUntil([&] { return game()->resultCalculated(); }, 15.f));
    }
};

// `paid` is what the panel adds to the balance, which can differ from the number in `betText`: a
// lost stake of 1000 reads "-1000" but pays 0.
struct StakeCase {
    const char* name;
    int stake;
    float sceneTime, otherTime;
    const char* header;
    const char* betText;
    int64_t paid;
};

class NetworkResultStake : public NetworkResult, public ::testing::WithParamInterface<StakeCase> {};

TEST_P(NetworkResultStake, TheWinnerGetsTwiceTheStake) {
    const StakeCase& c = GetParam();
    RaceTo(true, c.stake, c.sceneTime, c.otherTime);
    SaveLoadSystem* saves = SaveLoadSystem::Instance;
    // Read after the race and before the first refresh, so the difference measured below is the
    // payout alone.
    const int64_t before = saves->playerData().getMoney();
    NetworkPlayEndingUI& panel = Panel();
    panel.RefreshUI();
    EXPECT_EQ(panel.shown().headerLabel, c.header);
    EXPECT_EQ(panel.shown().betReward, c.betText);
    EXPECT_EQ(panel.paidCoins(), c.paid);
    EXPECT_EQ(saves->playerData().getMoney(), before + c.paid);
    EXPECT_EQ(panel.shown().playerMoney, GameMathf::ToMoneyString(before + c.paid)) << "the balance after the payout";
    EXPECT_EQ(panel.shown().time, "8.00<size=18>s</size>");
    EXPECT_EQ(panel.shown().speed, "170<size=18> km/h</size>");
    // A second payout would show here: in the Win case the balance would stand 4000 above `before`
    // instead of 2000.
    panel.RefreshUI();
    EXPECT_EQ(saves->playerData().getMoney(), before + c.paid) << "shown again, paid once";
    EXPECT_EQ(panel.shown().betReward, c.betText);

    // Saved at once: a new start of the game has the same coins.
    const int64_t after = saves->playerData().getMoney();
    // The old scene and the loaded resources are dropped before the new scene loads, so the
    // balance read there has to come from the save and not from objects still in memory.
    scene_.reset();
    Resources::Clear();
    Scene fresh;
    ASSERT_TRUE(Templates::LoadScene(fresh, "race"));
    fresh.Tick(0.f);
    EXPECT_EQ(SaveLoadSystem::Instance->playerData().getMoney(), after);
}

// The lower time wins: 8.0 against 8.5 with a stake of 1000 pays 2000, and equal times with 500
// pay back 500. Each case name becomes part of the test's name, so it may hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, NetworkResultStake,
    ::testing::Values(StakeCase{"Win", 1000, 8.f, 8.5f, "YOU WIN", "+2000", 2000},
                      StakeCase{"Lose", 1000, 8.f, 7.5f, "YOU LOSE", "-1000", 0},
                      StakeCase{"EqualTimesADrawEachStakeBack", 500, 8.f, 8.f, "DRAW", "+500", 500},
                      StakeCase{"NoStake", 0, 8.f, 8.5f, "YOU WIN", "0", 0},
                      StakeCase{"OtherNeverFinished", 500, 8.f, -1.f, "YOU WIN", "+1000", 1000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NetworkResult, TheCardsShowEachRiderByRoleWithTheNameAsTyped) {
    const std::string name = "<color=#FF0000><b>Boss</b></color>";
    RaceTo(false, 0, 8.f, 8.4f, name);  // this scene is the opponent; the other is the master
    GameObject* panel = GamePlayCanvasManager::Instance->NetworkPlayEndingPannel;
    panel->SetActive(true);  // the cards fill themselves as they appear
    NetworkPlayerRaceResultPannelUI* master = Card(true);
    NetworkPlayerRaceResultPannelUI* opponent = Card(false);
    ASSERT_TRUE(master && opponent);

    EXPECT_EQ(master->shown().name, name);
    ASSERT_TRUE(master->playerNameLabel);
    // The label keeps the tags in its text unchanged; with richText off they are drawn as plain
    // characters.
    EXPECT_EQ(master->playerNameLabel->text, name);
    EXPECT_FALSE(master->playerNameLabel->richText) << "another player's name is never markup";
    EXPECT_EQ(master->shown().time, "8.40<size=30>s</size>");
    EXPECT_FALSE(master->shown().win);
    EXPECT_FALSE(master->timeUpPannel->activeSelf());

    EXPECT_EQ(opponent->shown().name, SaveLoadSystem::Instance->playerData().PlayerName);
    EXPECT_EQ(opponent->shown().time, "8.00<size=30>s</size>");
    EXPECT_EQ(opponent->shown().speed, "170 <size=30>km/h</size>");
    EXPECT_TRUE(opponent->shown().win);
    EXPECT_EQ(opponent->frameImage->color, opponent->WinBodderColor);
    EXPECT_EQ(master->frameImage->color, master->LoseBoderColor);
}

TEST_F(NetworkResult, ADrawFramesBothCardsAlikeNeitherAsTheWinner) {
    RaceTo(true, 500, 8.f, 8.f);
    GamePlayCanvasManager::Instance->NetworkPlayEndingPannel->SetActive(true);
    // Both roles are checked, since a draw shown on one card only would still make the other look
    // like a winner or loser.
    for (bool masterCard : {true, false}) {
        const NetworkPlayerRaceResultPannelUI* card = Card(masterCard);
        ASSERT_TRUE(card);
        EXPECT_TRUE(card->shown().draw);
        EXPECT_FALSE(card->shown().win);
        EXPECT_EQ(card->frameImage->color, card->DrawBorderColor);
        EXPECT_EQ(card->shown().time, "8.00<size=30>s</size>");
    }
}

TEST_F(NetworkResult, ARiderOutOfTimeHasTheTimeUpPanelAndNoValues) {
    RaceTo(true, 0, 8.f, -1.f);
    GamePlayCanvasManager::Instance->NetworkPlayEndingPannel->SetActive(true);
    // The scene's rider is the master here, so the card without the master role belongs to the
    // rider who never finished.
    NetworkPlayerRaceResultPannelUI* other = Card(false);
    ASSERT_TRUE(other);
    EXPECT_TRUE(other->shown().timeUp);
    EXPECT_TRUE(other->timeUpPannel->activeSelf());
    EXPECT_FALSE(other->timeField->activeSelf());
    EXPECT_EQ(other->timeValueLabel->text, "");
    EXPECT_EQ(other->timeUpLabel->text, "<b>TIME UP</b>");
    EXPECT_EQ(other->playerNameLabel->text, "Rival");
}

}  // namespace
}  // namespace rl
