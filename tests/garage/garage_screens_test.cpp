// The garage played through the menu scene's real interface: entering on the chosen bike,
// buying and choosing bikes, the bottom-bar lock of the sub-screens, buying and selling items,
// ability points and the skin shop. Every change is checked in the save system's records.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "economy/GameMathf.h"
#include "economy/ShopLibrarySO.h"
#include "economy/XeInformationSO.h"
#include "economy/XeLibrarySO.h"
#include "garage/AbilityCanvasController.h"
#include "garage/ChangeSkinCanvasController.h"
#include "garage/GarageMainStateController.h"
#include "garage/ItemEquipmentCanvasController.h"
#include "garage/ItemShopPannel.h"
#include "platform/core/NumberText.h"
#include "platform/core/Transform.h"
#include "platform/ui/UiTree.h"
#include "platform/ui/UiImage.h"
#include "presentation/XeSkinLoader.h"
#include "race/PlayerController.h"
#include "support/MenuFixture.h"

namespace rl {
namespace {

// Scene paths for Click, Find, Shown and TextAt. Each ends in a slash so that a child's name can
// be appended directly, and the later four are built from kGarage or hang under it, so kGarage has
// to be defined first.
const std::string kGarage = "Menu Canvas/Garage State Pannel/";
const std::string kMyGarage = kGarage + "My Garage/";
const std::string kItems = kGarage + "Item Equipment/";
const std::string kAbility = kGarage + "Ability/Ability Pannel/";
const std::string kSkins = kGarage + "Change Skin/Skin Pannel/";

// The tests drive the menu by clicking and then compare three views of the result: what is on
// screen, the controller's state, and the player's records in saves(). bike(i) is the player's own
// record of a bike and Catalogue(i) the shop's description of it; both use the same index.
class Garage : public test::MenuFixture {
protected:
    // The collection panel appears only after an opening delay, so the game is run for up to 3
    // seconds until it shows. A failed ASSERT here returns from Enter alone; the test that called
    // it carries on with its next line.
    void Enter() {
        Open();
        Click("Menu Canvas/Bottom Pannel/Garage State Button");
        ASSERT_TRUE(RunUntil([&] { return Shown(kMyGarage + "Collection Pannel"); }, 3.f));
    }
    static GarageMainStateController& garage() { return *GarageMainStateController::Instance; }
    // Gives a reference into the save records, so calling it again after a click reads what that
    // click changed. The index is not checked.
    ChosenBikeInformation& bike(int i) { return saves().chosenBikeInformations()[size_t(i)]; }
    static std::shared_ptr<XeInformationSO> Catalogue(int i) { return XeLibrarySO::GetLocalFile()->getXeInformationSO(i); }
    // The i-th entry of a list built from a template (they all share the template's name).
    GameObject& Entry(const std::string& content, int i) {
        // Siblings with one name cannot be told apart by path, so the entry is picked by its
        // position among the children. The index must be below the child count; nothing here
        // checks it.
        return Find(content)->transform().children()[size_t(i)]->gameObject();
    }
    void ClickEntry(const std::string& content, int i) { Click(Entry(content, i).GetComponent<Button>()); }
    // Adds the difference to reach an exact balance, whatever the player held before: with 500
    // coins and a target of 100 it adds -400. This goes through the save system's own call instead
    // of writing the field.
    void SetCoins(int64_t coins) { saves().AddMoney(coins - saves().playerData().getMoney()); }
    void SetMedals(int32_t medals) { saves().AddMedal(medals - saves().playerData().getMedal()); }
    // A hidden notice reads as an empty string, so comparing with an expected text fails both when
    // the words differ and when the notice is not showing.
    std::string TopNotice() { return boxes().TopLiteMessengerPannel->activeInHierarchy() ? TextOf(boxes().TopLiteMessengerText) : ""; }
    static std::string TextOf(const Text* t) { return t ? t->text : "<none>"; }
    // The box has to be showing as well as hold both texts, since a closed box may still carry its
    // last message. Tests close the box after a refusal so that it does not stay up over the
    // following steps.
    bool ErrorBox(const std::string& header, const std::string& text) {
        return boxes().SingleOkMessengerPannel->activeInHierarchy() && TextOf(boxes().SingleOkMessengerHeaderLabel) == header &&
               TextOf(boxes().SingleOkMessengerText) == text;
    }
};

// Does by hand what Enter does, because the bike has to be chosen after Open has made the save
// system available and before the click that enters the garage.
TEST_F(Garage, EntersOnTheChosenBikeWithOneRowPerBike) {
    Open();
    saves().SetXeDangChon(2);
    Click("Menu Canvas/Bottom Pannel/Garage State Button");
    EXPECT_FALSE(Shown(kMyGarage + "Collection Pannel"));  // the opening delay first
    ASSERT_TRUE(RunUntil([&] { return Shown(kMyGarage + "Collection Pannel"); }, 3.f));
    EXPECT_EQ(garage().xeViewIndex, 2);
    EXPECT_TRUE(Shown("Garage State Camera Group"));
    EXPECT_FALSE(Shown("Play State Camera Group"));
    EXPECT_TRUE(canvas().isCanChangeMainState);

    const std::string rows = kMyGarage + "Collection Pannel/Viewport/Content";
    const int count = XeLibrarySO::GetLocalFile()->Length();
    ASSERT_EQ(int(Find(rows)->transform().children().size()), count);
    // The first row's position is the base for the others. Rows go downward with a gap of 5: with
    // a row height of 100, row 1 lies 105 below row 0 and row 2 lies 210 below it.
    const float top = Entry(rows, 0).GetComponent<RectTransform>()->anchoredPosition.y;
    for (int i = 0; i < count; ++i) {
        const RectTransform& r = *Entry(rows, i).GetComponent<RectTransform>();
        EXPECT_FLOAT_EQ(r.anchoredPosition.y, top - float(i) * (r.sizeDelta.y + 5.f)) << i;
        // The tick marks the bike in use, so of all the rows just number 2, chosen above, may have
        // it switched on.
        EXPECT_EQ(FindDescendant(Entry(rows, i), "Using Tick")->activeSelf(), i == 2) << i;
        EXPECT_EQ(TextAt(rows + "/" + Entry(rows, i).name() + "/Name").empty(), false);
    }
    EXPECT_EQ(TextAt(kMyGarage + "Xe Information Pannel/Bike Name"), Catalogue(2)->xeName);
    EXPECT_EQ(TextAt(kMyGarage + "Xe Information Pannel/Abilities/Force/Level"), "LEVEL 1");
}

// Viewing, owning and using a bike are three separate things here: clicking a row changes
// xeViewIndex, the purchase button changes isPurchased, and USE alone moves XeDangChon. The two
// balances tried, price - 1 and price, sit on either side of the limit.
TEST_F(Garage, BuyingABikeTakesItsPriceAndUseChoosesIt) {
    Enter();
    const std::string rows = kMyGarage + "Collection Pannel/Viewport/Content";
    const int32_t price = *Catalogue(1)->getXePrice();
    // A free bike could not show the refusal, as one coin short of its price would be a negative
    // balance.
    ASSERT_GT(price, 0);
    ClickEntry(rows, 1);
    EXPECT_EQ(garage().xeViewIndex, 1);
    ASSERT_TRUE(Shown(kMyGarage + "UnPaid UI"));
    EXPECT_EQ(TextAt(kMyGarage + "UnPaid UI/Price Text"), GameMathf::ToMoneyString(price));

    // One coin short: refused, nothing changes.
    SetCoins(price - 1);
    Click(kMyGarage + "UnPaid UI/Purchase Button");
    EXPECT_TRUE(ErrorBox("PURCHASE FAIL:", "You don't have enough <b>" + GameMathf::ToMoneyString(price) + " coin</b> to purchase"));
    EXPECT_FALSE(bike(1).isPurchased());
    EXPECT_EQ(saves().playerData().getMoney(), price - 1);
    boxes().Disable_All_UImessenger();

    // Exactly the price: bought, 0 left, the chosen bike (tick) unchanged until USE.
    SetCoins(price);
    Click(kMyGarage + "UnPaid UI/Purchase Button");
    EXPECT_TRUE(bike(1).isPurchased());
    EXPECT_EQ(saves().playerData().getMoney(), 0);
    EXPECT_EQ(TopNotice(), "PURCHASED NEW BIKE !");
    EXPECT_TRUE(Shown(kMyGarage + "Purchased UI"));
    EXPECT_FALSE(Shown(kMyGarage + "UnPaid UI"));
    EXPECT_EQ(saves().playerData().XeDangChon, 0);
    EXPECT_TRUE(FindDescendant(Entry(rows, 0), "Using Tick")->activeSelf());

    Click(kMyGarage + "Purchased UI/Use Button");
    EXPECT_EQ(saves().playerData().XeDangChon, 1);
    EXPECT_TRUE(FindDescendant(Entry(rows, 1), "Using Tick")->activeSelf());
    EXPECT_FALSE(FindDescendant(Entry(rows, 0), "Using Tick")->activeSelf());
}

// Every file of the data folder, by name.
std::map<std::string, std::string> FolderFiles(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // Binary mode keeps the bytes exactly as they are on disk, so the snapshot can be written
        // back unchanged. The folder is taken to be flat, with no subfolders to descend into.
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

// Everything is deleted before the snapshot is written, so a file that the last round added and
// the snapshot lacks cannot leak into the next one. Each stream is a temporary that closes at the
// end of its statement, which puts the bytes in the file before the caller forks.
void PutFolderFiles(const std::filesystem::path& folder, const std::map<std::string, std::string>& files) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) std::filesystem::remove(entry.path());
    for (const auto& [name, bytes] : files) std::ofstream(folder / name, std::ios::binary) << bytes;
}

// Buying a bike writes its file and the profile. A kill at every durable step of that, in a
// child of the garage as it stands, leaves the next start with the bike paid for or neither
// changed; once the change's journal is on disk, the start finishes it.
TEST_F(Garage, APurchaseKilledAtAnyStepLandsWholeOrNotAtAll) {
    Enter();
    const std::string rows = kMyGarage + "Collection Pannel/Viewport/Content";
    const int32_t price = *Catalogue(1)->getXePrice();
    // The spare 100 makes the two allowed outcomes easy to tell apart: with a price of 500 the
    // player ends with 600 and no bike, or with 100 and the bike.
    SetCoins(int64_t(price) + 100);
    ClickEntry(rows, 1);
    // Taken after the coins are set and before the purchase, so each round starts from a player
    // who can pay but has not bought.
    const auto before = FolderFiles(data_.path());
    // The loop has no limit of its own. Each round kills one step later than the last, until
    // killAt is past the final step and the purchase runs to its end; a failed ASSERT also leaves
    // it.
    for (int killAt = 1;; ++killAt) {
        PutFolderFiles(data_.path(), before);
        // The child gets a copy of the open garage and buys in that copy, so the parent's records
        // in memory stay unpurchased and every round forks from the same state. What the two share
        // is the data folder on disk.
        const pid_t child = ::fork();
        if (child == 0) {
            int step = 0;
            // The hook is called after a step has been done, which is why a kill at step 2, the
            // journal's rename, already counts as bought below. SIGKILL cannot be caught, so no
            // destructor or flush runs in the child, as in a real sudden death.
            saves().SetSaveStepHook([&](std::string_view) {
                if (++step == killAt) ::raise(SIGKILL);
            });
            // The child leaves through _exit, which skips destructors and exit handlers; otherwise
            // it would tear down the fixture and go on as a second test run. Its status is 0 only
            // if the bike is bought and no save failed.
            Click(kMyGarage + "UnPaid UI/Purchase Button");
            ::_exit(saves().failedSaveCount() == 0 && bike(1).isPurchased() ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Just two endings are accepted: killed by the hook's own signal, or finished with status
        // 0. A crash by another signal or a purchase that did not go through stops the test.
        const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        ASSERT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << killAt;

        // The next start, in a scene of its own; the garage's saves stay in charge after it.
        SaveLoadSystem* garageSaves = SaveLoadSystem::Instance;
        {
            // The inner block destroys this second scene before Instance is put back, so nothing
            // its creation or teardown does to Instance lasts into the next round.
            Scene next;
            SaveLoadSystem& start = next.CreateGameObject("Save Load System").AddComponent<SaveLoadSystem>();
            const bool bought = start.chosenBikeInformations()[1].isPurchased();
            // Money and bike are checked as a pair: the price is gone exactly when the bike is
            // there, whichever step the kill hit.
            EXPECT_EQ(start.playerData().getMoney(), bought ? 100 : int64_t(price) + 100) << "killed at step " << killAt;
            // The first two steps write the journal; from its rename on, the purchase is made.
            EXPECT_EQ(bought, killAt >= 2) << "killed at step " << killAt;
            EXPECT_TRUE(start.unreadableSaves().empty()) << killAt;
        }
        SaveLoadSystem::Instance = garageSaves;
        // Read after the second start, not straight after the kill, so it checks that the start
        // itself cleared away half-written files and the journal.
        const auto after = FolderFiles(data_.path());
        for (const auto& [name, bytes] : after)
            EXPECT_TRUE(name.find(".saving") == std::string::npos && name.find(".journal") == std::string::npos)
                << name << " left after a kill at step " << killAt;
        if (!killed) {
            // journal (written, renamed), bike, profile (each written, renamed), journal removed
            EXPECT_EQ(killAt, 8);
            break;
        }
    }
}

TEST_F(Garage, OnlyTheCollectionLetsTheBottomBarChangeState) {
    Enter();
    const struct {
        const char* open;
        std::string back;
    } screens[] = {
        {"Items Button", kItems + "Slots Pannel/Back Button"},
        {"Ability Button", kAbility + "Back Button"},
        {"Skins Button", kSkins + "Back Button"},
    };
    for (const auto& s : screens) {
        Click(kMyGarage + "Xe Information Pannel/Sub Screen Buttons/" + s.open);
        EXPECT_FALSE(canvas().isCanChangeMainState) << s.open;
        EXPECT_FALSE(Shown(kMyGarage + "Collection Pannel")) << s.open;
        // Called directly, so the refusal has to come from the state change itself and not from a
        // disabled button. The half second after it gives a delayed change time to show.
        canvas().SetMainState_To_Play();  // what the PLAY button does
        Run(0.5f);
        EXPECT_EQ(canvas().mainState, MainState::GarageState) << s.open;
        Click(s.back);
        EXPECT_TRUE(canvas().isCanChangeMainState) << s.open;
        EXPECT_TRUE(Shown(kMyGarage + "Collection Pannel")) << s.open;
    }
    // With the last sub-screen closed the same change goes through, which shows that the refusals
    // above came from the lock.
    Click("Menu Canvas/Bottom Pannel/Play State Button");
    EXPECT_EQ(canvas().mainState, MainState::PlayState);
}

class GarageItems : public Garage {
protected:
    // The base SetUp must come first, because Enter needs the fixture it prepares. The short run
    // at the end gives the items screen some frames before a test clicks in it.
    void SetUp() override {
        Garage::SetUp();
        Enter();
        Click(kMyGarage + "Xe Information Pannel/Sub Screen Buttons/Items Button");
        Run(0.1f);
    }
    static constexpr const char* kList = "Shop Pannel/List/Content";
    // Selects the shop's i-th listed item; its pointer index.
    int SelectShopItem(int i) {
        GameObject& row = Entry(kItems + kList, i);
        Click(row.GetComponent<Button>());
        // The row number is looked up in the full item list, so the result is right only while the
        // shop shows all items in that order; after another filter row i may be a different item.
        return ShopLibrarySO::GetLocalFile()->getAllItemList()[size_t(i)]->pointerIndex();
    }
    // Slots count from 0 in the code and from 1 in the tab names: SelectSlot(1) clicks "Slot Tab
    // 2".
    void SelectSlot(int slot) { Click(kItems + "Slots Pannel/Slot Tab " + std::to_string(slot + 1)); }
    static int32_t Price(int pointer) { return *ShopLibrarySO::GetLocalFile()->getItemInf(pointer)->getItemPrice(); }
    // The pointer index of the item in the slot, or 0 when the slot is empty.
    int32_t Slot(int slot) { return bike(0).getXeEquipmentItem()->getPointerAtSlot(slot); }
};

// The balance is followed through the whole test. With prices of 1000 for p and 500 for q, two
// purchases of p and one of q leave 997,500, and selling one p brings 400 back, for 997,900.
TEST_F(GarageItems, BuyingIntoASlotTakesThePriceOnceAndSellingGivesFortyPercent) {
    SetCoins(1'000'000);
    SelectSlot(1);
    const int p = SelectShopItem(0);
    ASSERT_TRUE(Shown(kItems + "Shop Pannel/Item Details"));
    EXPECT_EQ(TextAt(kItems + "Shop Pannel/Item Details/Item Name"), ShopLibrarySO::GetLocalFile()->getItemInf(p)->itemName);
    Click(kItems + "Shop Pannel/Item Details/Buy Button");
    EXPECT_EQ(Slot(1), p);
    EXPECT_EQ(saves().playerData().getMoney(), 1'000'000 - Price(p));
    EXPECT_EQ(TopNotice(), "PURCHASED ITEM");
    EXPECT_TRUE(Shown(kItems + "Equipped Item"));

    // Again into the same slot: a warning and no charge; into another slot it is bought.
    Click(kItems + "Shop Pannel/Item Details/Buy Button");
    EXPECT_EQ(TopNotice(), "ITEM IS ALREADY EQUIPPED");
    EXPECT_EQ(saves().playerData().getMoney(), 1'000'000 - Price(p));
    SelectSlot(3);
    Click(kItems + "Shop Pannel/Item Details/Buy Button");
    EXPECT_EQ(Slot(3), p);
    EXPECT_EQ(saves().playerData().getMoney(), 1'000'000 - 2 * Price(p));

    // Another item into slot 3 replaces it without a refund.
    const int q = SelectShopItem(1);
    ASSERT_NE(q, p);
    Click(kItems + "Shop Pannel/Item Details/Buy Button");
    EXPECT_EQ(Slot(3), q);
    const int64_t beforeSale = 1'000'000 - 2 * Price(p) - Price(q);
    EXPECT_EQ(saves().playerData().getMoney(), beforeSale);

    // Selling slot 2's item asks first, then pays 40 % and empties the slot.
    SelectSlot(1);
    // The sale applies to the selected slot, which is why slot 1 is selected again first; the last
    // purchase left slot 3 selected.
    Click(kItems + "Equipped Item/Sell Button");
    ASSERT_TRUE(boxes().OkCancelMessengerPannel->activeInHierarchy());
    // The cast drops the fraction: a price of 999 gives 399.6 and pays 399. The sum is done in
    // float like this so that it matches the text and the payout to the coin.
    const int32_t sell = int32_t(40.f * float(Price(p)) / 100.f);
    EXPECT_EQ(TextOf(boxes().OkCancelMessengerText), "Sell price: <b>" + std::to_string(sell) + " coin</b> \n Are you sure?");
    Click(boxes().OkCancelMessengerOkButton);
    EXPECT_EQ(Slot(1), 0);
    EXPECT_EQ(saves().playerData().getMoney(), beforeSale + sell);
    EXPECT_FALSE(Shown(kItems + "Equipped Item"));
    const auto* picture = Find(kItems + "Slots Pannel/Slot Tab 2/Picture Frame/Picture")->GetComponent<UiImage>();
    // An empty slot shows the icon of item 0, the same index that marks it as empty in the record.
    EXPECT_EQ(picture->texture, ShopLibrarySO::GetLocalFile()->getItemInf(0)->itemIcon);
}

TEST_F(GarageItems, TooFewCoinsRefuseAndCancellingASaleKeepsTheItem) {
    SelectSlot(0);
    const int p = SelectShopItem(0);
    SetCoins(Price(p) - 1);
    Click(kItems + "Shop Pannel/Item Details/Buy Button");
    EXPECT_TRUE(ErrorBox("PURCHASED FAIL", "You don't have enough <b>" + GameMathf::ToMoneyString(Price(p)) + " coin</b> to by this item!"));
    EXPECT_EQ(Slot(0), 0);
    EXPECT_EQ(saves().playerData().getMoney(), Price(p) - 1);
    boxes().Disable_All_UImessenger();

    SetCoins(Price(p));
    Click(kItems + "Shop Pannel/Item Details/Buy Button");
    EXPECT_EQ(Slot(0), p);
    EXPECT_EQ(saves().playerData().getMoney(), 0);
    Click(kItems + "Equipped Item/Sell Button");
    Click(boxes().OkCancelMessengerCancelButton);
    EXPECT_EQ(Slot(0), p);
    EXPECT_EQ(saves().playerData().getMoney(), 0);
}

TEST_F(GarageItems, FiltersListOnlyItemsThatHelpTheBikesEngine) {
    const auto library = ShopLibrarySO::GetLocalFile();
    // What counts as helpful depends on the engine, so the expected lists are worked out for bike
    // 0, the one the fixture has on view.
    const auto engine = Catalogue(0)->StandardEngineOption().engineProperties();
    const struct {
        const char* tab;
        size_t expected;
    } filters[] = {
        {"All", library->getAllItemList().size()},
        {"Force", library->getForceItemList(engine).size()},
        {"Speed", library->getMaxspeedItemList(engine).size()},
        {"Over-rev", library->getOverflowDurtationItemList(engine).size()},
        {"Clutch", library->getCluthSentivityItemList(engine).size()},
    };
    for (const auto& f : filters) {
        Click(kItems + "Shop Pannel/Filters/" + f.tab);
        EXPECT_EQ(Find(kItems + kList)->transform().children().size(), f.expected) << f.tab;
    }
    // The force filter keeps fewer than all: items made for the other engine kind drop out.
    EXPECT_LT(filters[1].expected, filters[0].expected);
}

class GarageAbility : public Garage {
protected:
    void SetUp() override {
        Garage::SetUp();
        Enter();
        Click(kMyGarage + "Xe Information Pannel/Sub Screen Buttons/Ability Button");
    }
    const AbilityVarible& levels() { return *bike(0).getAbilityVarible(); }
    void Upgrade(const char* pannel) { Click(kAbility + pannel + "/Upgrade Button"); }
    void TakeBack(const char* pannel) { Click(kAbility + pannel + "/Recover Button"); }
    static AbilityCanvasController& screen() { return *AbilityCanvasController::Instance; }
};

// Follows the unspent pool step by step: two points bought make 2, two upgrades make 0, taking
// Force back makes 1, and the reset returns the Max Speed point to make 2 again. The total stays
// at 6 from the second purchase on, as spending only moves points.
TEST_F(GarageAbility, PointsAreBoughtSpentTakenBackAndReset) {
    SetCoins(1'000'000);
    // No unspent points: the upgrade changes nothing.
    Upgrade("Force");
    EXPECT_EQ(levels().forceLevel(), 1);

    const int price = screen().apPrice;
    EXPECT_EQ(price, *Catalogue(0)->getNextAbilityPointPrice(0));
    EXPECT_EQ(TextAt(kAbility + "Points/Buy Point Button/Price"), GameMathf::ToMoneyString(price));
    Click(kAbility + "Points/Buy Point Button");
    EXPECT_EQ(saves().playerData().getMoney(), 1'000'000 - price);
    EXPECT_EQ(bike(0).Get_NotUsed_AP(), 1);
    EXPECT_EQ(TextAt(kAbility + "Points/Value"), "1");
    // The next point costs what the button shows now (the price grows with the total).
    const int second = screen().apPrice;
    EXPECT_EQ(second, *Catalogue(0)->getNextAbilityPointPrice(0));
    Click(kAbility + "Points/Buy Point Button");
    EXPECT_EQ(bike(0).Get_NotUsed_AP(), 2);

    Upgrade("Force");
    Upgrade("Max Speed");
    EXPECT_EQ(levels().forceLevel(), 2);
    EXPECT_EQ(levels().maxspeedLevel(), 2);
    EXPECT_EQ(bike(0).Get_NotUsed_AP(), 0);
    const float m = Catalogue(0)->varibleOnAbility().maxAbilityLevel(AbilityType::EngineForce);
    EXPECT_EQ(TextAt(kAbility + "Force/Level"), "Level: <i>2/" + std::to_string(int(m)) + "</i>");
    Upgrade("Force");  // the pool is empty
    EXPECT_EQ(levels().forceLevel(), 2);

    TakeBack("Force");
    EXPECT_EQ(levels().forceLevel(), 1);
    EXPECT_EQ(bike(0).Get_NotUsed_AP(), 1);
    TakeBack("Force");  // level 1 gives nothing back
    EXPECT_EQ(levels().forceLevel(), 1);
    EXPECT_EQ(bike(0).Get_NotUsed_AP(), 1);

    Click(kAbility + "Points/Reset Button");
    EXPECT_EQ(levels().maxspeedLevel(), 1);
    EXPECT_EQ(bike(0).Get_NotUsed_AP(), 2);
    // The 2 unspent points plus the 4 that the levels hold at their start.
    EXPECT_EQ(bike(0).getTotalAP(), 6);
    EXPECT_EQ(saves().playerData().getMoney(), 1'000'000 - price - second);  // a reset is free
}

TEST_F(GarageAbility, TheLastPointHidesTheBuyButtonAndShortCoinsAreRefused) {
    const int max = Catalogue(0)->varibleOnAbility().MaxTotalAbilityPoint();
    // The total is the starting levels plus the unspent points, so this leaves it one below the
    // limit. With a limit of 40 and a starting total of 4, 35 unspent points give 39.
    bike(0).Set_NotUsed_AP(max - ChosenBikeInformation::kStartingLevelTotal - 1);
    // The record was changed behind the open screen, so the screen is closed and opened again to
    // pick up the new number.
    Click(kAbility + "Back Button");
    Click(kMyGarage + "Xe Information Pannel/Sub Screen Buttons/Ability Button");
    ASSERT_TRUE(Shown(kAbility + "Points/Buy Point Button"));

    const int price = screen().apPrice;
    SetCoins(price - 1);
    Click(kAbility + "Points/Buy Point Button");
    EXPECT_TRUE(ErrorBox("PURCHASED FAIL",
                         "You don't have enough <b>" + GameMathf::ToMoneyString(price) + " coin</b>\n to buy more Ability Point"));
    EXPECT_EQ(bike(0).getTotalAP(), max - 1);
    boxes().Disable_All_UImessenger();

    SetCoins(price);
    Click(kAbility + "Points/Buy Point Button");
    EXPECT_EQ(bike(0).getTotalAP(), max);
    EXPECT_EQ(saves().playerData().getMoney(), 0);
    EXPECT_FALSE(Shown(kAbility + "Points/Buy Point Button"));
}

TEST_F(GarageAbility, AtTheTopLevelTheNextLevelHidesUntilAReset) {
    const float m = Catalogue(0)->varibleOnAbility().maxAbilityLevel(AbilityType::MaxSpeed);
    // Going from level 1 to level m takes m - 1 points: for a top level of 10, nine points and the
    // nine clicks of the loop below.
    bike(0).Set_NotUsed_AP(int(m) - 1);
    Click(kAbility + "Back Button");
    Click(kMyGarage + "Xe Information Pannel/Sub Screen Buttons/Ability Button");
    for (int i = 1; i < int(m); ++i) Upgrade("Max Speed");
    EXPECT_EQ(levels().maxspeedLevel(), int(m));
    EXPECT_FALSE(Shown(kAbility + "Max Speed/Upgrade Button"));
    EXPECT_FALSE(Shown(kAbility + "Max Speed/Next Level"));
    Click(kAbility + "Points/Reset Button");
    EXPECT_TRUE(Shown(kAbility + "Max Speed/Next Level"));
    // The reset puts the level back to 1, so the next level on show is 2.
    EXPECT_EQ(TextAt(kAbility + "Max Speed/Next Level/Value"), FormatF1(Catalogue(0)->varibleOnAbility().getMaxSpeed(2.f)));
}

// Unlike the other sub-screen fixtures this one does not open its screen in SetUp, because the
// tests first set the worn skin, the medals or a note of the current model.
class GarageSkins : public Garage {
protected:
    void OpenSkins() {
        Click(kMyGarage + "Xe Information Pannel/Sub Screen Buttons/Skins Button");
        Run(0.1f);
    }
    static ChangeSkinCanvasController& shop() { return *ChangeSkinCanvasController::Instance; }
};

TEST_F(GarageSkins, TheWornSkinShowsFirstAndBuyingTakesMedals) {
    Enter();
    const auto street = Catalogue(0);
    ASSERT_GE(street->skinLength(), 3);
    saves().SetSkinIndex(0, 2);
    OpenSkins();
    EXPECT_EQ(shop().previewSkinIndex, 2);
    EXPECT_FALSE(Shown(kSkins + "Purchase Skin Button"));

    // A paint that costs medals, other than the worn one.
    int paint = -1;
    // Stops at the first skin that fits; if there is none, paint stays -1 and the ASSERT below
    // ends the test before it is used as an index.
    for (int i = 0; i < street->skinLength() && paint < 0; ++i)
        if (i != 2 && *street->getSkinItem(i)->getSkinPrice() > 0) paint = i;
    ASSERT_GE(paint, 0);
    const int32_t price = *street->getSkinItem(paint)->getSkinPrice();
    ClickEntry(kSkins + "List/Content", paint);
    EXPECT_EQ(shop().previewSkinIndex, paint);
    ASSERT_TRUE(Shown(kSkins + "Purchase Skin Button"));
    EXPECT_EQ(TextAt(kSkins + "Purchase Skin Button/Price"), GameMathf::ToMoneyString(price));

    // Too few medals: asked, then refused; nothing changes.
    SetMedals(price - 1);
    Click(kSkins + "Purchase Skin Button");
    ASSERT_TRUE(boxes().OkCancelMessengerPannel->activeInHierarchy());
    EXPECT_EQ(TextOf(boxes().OkCancelMessengerText), " Do you want purchase this skin with <b>" + std::to_string(price) + " medal</b> ?");
    // The medals are checked after the player agrees, not when the question is asked, so the
    // refusal can be expected only from here on.
    Click(boxes().OkCancelMessengerOkButton);
    EXPECT_TRUE(ErrorBox("ERROR !!!", "You not have <b>" + std::to_string(price) + " medal</b> to pruchase this skin"));
    EXPECT_EQ(bike(0).skinIndex(), 2);
    EXPECT_EQ(saves().playerData().getMedal(), price - 1);
    boxes().Disable_All_UImessenger();

    // Cancelling the question changes nothing either.
    SetMedals(price);
    Click(kSkins + "Purchase Skin Button");
    Click(boxes().OkCancelMessengerCancelButton);
    EXPECT_EQ(bike(0).skinIndex(), 2);
    EXPECT_EQ(saves().playerData().getMedal(), price);

    // Exactly the price: the bike wears the paint and no medals are left.
    Click(kSkins + "Purchase Skin Button");
    Click(boxes().OkCancelMessengerOkButton);
    EXPECT_EQ(bike(0).skinIndex(), paint);
    EXPECT_EQ(saves().playerData().getMedal(), 0);
    EXPECT_EQ(TopNotice(), "PRUCHASE SUCCESS!");
    EXPECT_FALSE(Shown(kSkins + "Purchase Skin Button"));
}

TEST_F(GarageSkins, ClosingAfterAPreviewShowsTheWornSkinAgain) {
    Enter();
    XeSkinLoader* loader = garage().xeSkinLoader;
    ASSERT_NE(loader, nullptr);
    ASSERT_NE(loader->xeSkin, nullptr);
    // The name is copied because the preview replaces the loader's model; the comparison after
    // closing is by name, not by object.
    const std::string worn = loader->xeSkin->name();
    OpenSkins();
    ClickEntry(kSkins + "List/Content", 1);
    ASSERT_NE(loader->xeSkin, nullptr);
    EXPECT_NE(loader->xeSkin->name(), worn);
    Click(kSkins + "Back Button");
    ASSERT_NE(loader->xeSkin, nullptr);
    EXPECT_EQ(loader->xeSkin->name(), worn);
    EXPECT_EQ(bike(0).skinIndex(), 0);
    EXPECT_TRUE(Shown(kMyGarage + "Collection Pannel"));
}

TEST_F(GarageSkins, TheNextRaceWearsTheBoughtSkin) {
    Enter();
    const int paint = 1;
    SetMedals(*Catalogue(0)->getSkinItem(paint)->getSkinPrice());
    OpenSkins();
    ClickEntry(kSkins + "List/Content", paint);
    Click(kSkins + "Purchase Skin Button");
    Click(boxes().OkCancelMessengerOkButton);
    ASSERT_EQ(bike(0).skinIndex(), paint);

    // The paint's own model, for its name.
    GameObject* model = Templates::Instantiate(*scene_, Catalogue(0)->getSkinItem(paint)->SkinModel);
    ASSERT_NE(model, nullptr);
    const std::string expected = model->name();
    // The instance was made just to read its name, which is copied by now, so it is removed before
    // the race is started.
    scene_->Destroy(*model);

    Click(kSkins + "Back Button");
    Click("Menu Canvas/Bottom Pannel/Play State Button");
    ASSERT_TRUE(RunUntil([&] { return Shown(std::string(kPlay) + "Select Mode"); }, 3.f));
    Click(play().BattleRaceButton->GetComponent<Button>());
    // The player, its loader and the model appear as the race is set up, so each pointer is tested
    // before the next is followed, for up to 5 seconds.
    ASSERT_TRUE(RunUntil([&] { return PlayerController::Instance && PlayerController::Instance->xeSkinLoader &&
                                      PlayerController::Instance->xeSkinLoader->xeSkin; }, 5.f));
    EXPECT_EQ(PlayerController::Instance->xeSkinLoader->xeSkin->name(), expected);
}

}  // namespace
}  // namespace rl
