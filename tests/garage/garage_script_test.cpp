// The garage played by the scripted player in a real `revline` process on a fresh profile, each
// result read back from the save files with `revline sim save --dump` after the process ended.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "economy/ChosenBikeInformation.h"
#include "economy/ItemInformationSO.h"
#include "economy/ShopLibrarySO.h"
#include "economy/UnifiedConstantSO.h"
#include "economy/XeInformationSO.h"
#include "economy/XeLibrarySO.h"
#include "garage/GarageRules.h"
#include "physics/EngineOption.h"
#include "platform/core/NumberText.h"
#include "platform/core/Resources.h"
#include "support/RunProgram.h"
#include "support/TempFolder.h"

namespace rl {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Plays the garage in a separate program on a temporary data folder and then reads the saves back
// through a second command, so a check passes only if the result reached the disk. Play writes the
// taps to a script and requires exit code 0, and Dump and its helpers read the same folder
// afterwards. Every Play is a new process, so a later script continues from what earlier ones
// saved. Names and prices come from the catalogues, while the two starting balances here must
// match those of a fresh profile.
constexpr int64_t kStartCoins = 10000;
constexpr int32_t kStartMedals = 50;
const std::string kAbility = "Menu Canvas/Garage State Pannel/Ability/Ability Pannel/";

// Joins decimal digits, the highest first: [1, 0, 5] goes through 1 and 10 to 105. An empty array
// gives 0.
long long Digits(const json& digits) {
    long long n = 0;
    for (const auto& d : digits) n = n * 10 + d.get<long long>();
    return n;
}

// The 402 m battle race's time with the clean driver and seed 1 on the saves in `data`.
double RaceTime(const fs::path& data) {
    auto [code, out] = test::RunRevline("sim race --mission battle:1 --driver builtin:good --seed 1 --json --data-dir '" +
                                        data.string() + "'");
    EXPECT_EQ(code, 0) << out;
    const json result = json::parse(out.substr(out.find('{')), nullptr, false);
    return result.is_object() ? result["raceResult"]["time"].get<double>() : 0.0;
}

class GarageScript : public ::testing::Test {
protected:
    // Cleared before and after each test, so that catalogues loaded by one are not carried into
    // the next.
    void SetUp() override { Resources::Clear(); }
    void TearDown() override { Resources::Clear(); }

    // Runs the script (after the menu has opened and the garage has been entered) on the
    // data folder; the exit code must be 0.
    void Play(const std::string& steps) {
        // Every run begins at the play screen, so this walk to the garage comes first. The half
        // second after it leaves time for the garage's opening delay before the first tap.
        const std::string text = "wait-state PlayState\ntap \"GARAGE\"\nwait-state GarageState\nwait 0.5\n" + steps;
        const fs::path script = scripts_.Write("garage.txt", text);
        auto [code, out] = test::RunRevline("--headless --data-dir '" + data_.path().string() + "' --ui-script '" + script.string() + "'");
        ASSERT_EQ(code, 0) << text << "\n" << out;
    }
    // The dump's members of each save file, by file name.
    std::map<std::string, json> Dump() {
        auto [code, out] = test::RunRevline("sim save --dump --data-dir '" + data_.path().string() + "'");
        EXPECT_EQ(code, 0) << out;
        std::map<std::string, json> files;
        // Parsing is told not to throw. Output that is not valid JSON gives a value that is not an
        // object, so the map stays empty and the checks in the tests fail normally.
        const json dump = json::parse(out, nullptr, false);
        if (dump.is_object())
            for (const auto& f : dump["files"]) files[f["file"].get<std::string>()] = f["members"];
        return files;
    }
    // Starts the program anew on each call, so the number is what the folder holds at that moment.
    long long Coins() { return Digits(Dump()["/SystemSetting.Pistora"]["coinArray"]); }
    json BikeFile(int i) { return Dump()["/data_" + std::to_string(i)]; }
    std::map<std::string, std::string> FileBytes() {
        std::map<std::string, std::string> bytes;
        for (const auto& e : fs::directory_iterator(data_.path()))
            if (e.path().filename().string().rfind("revline.log", 0) != 0) {
                std::ifstream in(e.path(), std::ios::binary);
                bytes[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
            }
        return bytes;
    }

    // The scripts have a folder of their own, so writing one does not show up as a change in
    // FileBytes.
    test::TempFolder data_, scripts_;
};

TEST_F(GarageScript, BuysTheCheapestBikeItCanAndIsRefusedTheOneItCannot) {
    auto catalogue = XeLibrarySO::GetLocalFile();
    ASSERT_TRUE(catalogue);
    int cheapest = -1, tooDear = -1;
    for (int i = 0; i < catalogue->Length(); ++i) {
        const int32_t price = *catalogue->getXeInformationSO(i)->getXePrice();
        // Keeps the lowest price the starting coins cover, while the first bike above them is
        // enough for the refusal. Prices of 12000, 9000 and 8000 give cheapest 2 and tooDear 0.
        if (price <= kStartCoins && (cheapest < 0 || price < *catalogue->getXeInformationSO(cheapest)->getXePrice())) cheapest = i;
        if (price > kStartCoins && tooDear < 0) tooDear = i;
    }
    ASSERT_GE(cheapest, 0);
    ASSERT_GE(tooDear, 0);
    const auto& bike = *catalogue->getXeInformationSO(cheapest);
    Play("tap \"" + bike.xeName + "\"\ntap \"BUY\"\nexpect-text \"PURCHASED NEW BIKE !\"\n");
    EXPECT_EQ(Coins(), kStartCoins - *bike.getXePrice());
    EXPECT_EQ(BikeFile(cheapest)["_isPurchased"], true);
    EXPECT_EQ(Dump()["/SystemSetting.Pistora"]["XeDangChon"], 0);  // chosen only by USE

    // A bike the coins do not cover: the failure box, and not one file changes.
    const auto before = FileBytes();
    // The first purchase can only have lowered the balance, so a bike dearer than the starting
    // coins is still out of reach.
    Play("tap \"" + catalogue->getXeInformationSO(tooDear)->xeName + "\"\ntap \"BUY\"\nexpect-text \"PURCHASE FAIL:\"\n");
    EXPECT_EQ(FileBytes(), before);
}

TEST_F(GarageScript, AnItemBoughtIntoSlotTwoIsChargedOnceAndSoldForFortyPercent) {
    auto library = ShopLibrarySO::GetLocalFile();
    ASSERT_TRUE(library);
    auto item = library->getAllItemList().front();
    const int32_t price = *item->getItemPrice();
    ASSERT_LE(price, kStartCoins);
    Play("tap \"ITEMS\"\ntap \"SLOT 2\"\ntap \"" + item->itemName + "\"\ntap \"BUY\"\nexpect-text \"PURCHASED ITEM\"\n");
    EXPECT_EQ(Coins(), kStartCoins - price);
    // The tab called SLOT 2 is index 1 of the five saved slots, and 0 marks an empty one.
    EXPECT_EQ(BikeFile(0)["_xeEquipmentItems"]["members"]["_PointerIndexLists"], json({0, item->pointerIndex(), 0, 0, 0}));

    // This is a new process, so the warning can come only from the slot as it was read back from
    // the save.
    Play("tap \"ITEMS\"\ntap \"SLOT 2\"\ntap \"" + item->itemName + "\"\ntap \"BUY\"\nexpect-text \"ITEM IS ALREADY EQUIPPED\"\n");
    EXPECT_EQ(Coins(), kStartCoins - price);
    Play("tap \"ITEMS\"\ntap \"SLOT 2\"\ntap \"SELL\"\nexpect-text \"SELL THIS ITEM?\"\ntap \"OK\"\nwait 0.2\n");
    // For a price of 1000 this is 10000 - 1000 + 400 = 9400.
    EXPECT_EQ(Coins(), kStartCoins - price + ItemSellPrice(price));
    EXPECT_EQ(BikeFile(0)["_xeEquipmentItems"]["members"]["_PointerIndexLists"], json({0, 0, 0, 0, 0}));
}

TEST_F(GarageScript, AbilityPointsBoughtSpentTakenBackAndReset) {
    auto bike = XeLibrarySO::GetLocalFile()->getXeInformationSO(0);
    const auto steps = [](const json& file) { return file["_abilityVarible"]["members"]; };
    // Two points bought, both on engine force, one taken back.
    Play("tap \"ABILITY\"\ntap \"POINT\"\ntap \"POINT\"\ntap-path " + kAbility + "Force/Upgrade Button\ntap-path " + kAbility +
         "Force/Upgrade Button\ntap-path " + kAbility + "Force/Recover Button\n");
    json file = BikeFile(0);
    EXPECT_EQ(steps(file)["_forceStep"], 2 * 3);  // level 2, kept times its factor
    EXPECT_EQ(file["notUsed_AP"], 1 * ChosenBikeInformation::kNotUsedAPFactor);
    // Repeats the two purchases on a record in memory. The price rises with the points a bike has,
    // so the second one is asked for only after a point has been added.
    ChosenBikeInformation fresh(0);
    const int32_t first = *bike->getNextAbilityPointPrice(fresh);
    fresh.AddOne_NotUsedAP();
    const int32_t second = *bike->getNextAbilityPointPrice(fresh);
    EXPECT_EQ(Coins(), kStartCoins - first - second);

    Play("tap \"ABILITY\"\ntap \"RESET\"\n");
    file = BikeFile(0);
    // Level 1 is stored as 3, and both points are unspent again although one of them had been
    // spent.
    EXPECT_EQ(steps(file)["_forceStep"], 1 * 3);
    EXPECT_EQ(file["notUsed_AP"], 2 * ChosenBikeInformation::kNotUsedAPFactor);
    EXPECT_EQ(Coins(), kStartCoins - first - second);
}

TEST_F(GarageScript, ABoughtSkinCostsItsMedals) {
    auto bike = XeLibrarySO::GetLocalFile()->getXeInformationSO(0);
    int paint = -1;
    // Starts at 1 because a new bike already wears skin 0. Free paints are passed over, since they
    // would not show that medals are taken.
    for (int i = 1; i < bike->skinLength() && paint < 0; ++i) {
        const int32_t price = *bike->getSkinItem(i)->getSkinPrice();
        if (price > 0 && price <= kStartMedals) paint = i;
    }
    ASSERT_GE(paint, 0) << "no paint of the first bike is within the starting medals";
    const SkinItem& skin = *bike->getSkinItem(paint);
    Play("tap \"SKINS\"\ntap \"" + skin.SkinName + "\"\ntap \"BUY\"\nexpect-text \"PURCHASE SKIN?\"\ntap \"OK\"\n"
         "expect-text \"PRUCHASE SUCCESS!\"\n");
    EXPECT_EQ(Digits(Dump()["/SystemSetting.Pistora"]["medalArray"]), kStartMedals - *bike->getSkinItem(paint)->getSkinPrice());
    EXPECT_EQ(BikeFile(0)["_skinIndex"], paint);
}

// Parts alone, bought through the shop: the bike panel shows the force they add to the
// ability-tuned engine (each a share of it, summed), the part's details say what it adds, and
// the same race, driver and seed is won sooner.
TEST_F(GarageScript, PartsBoughtInTheShopShowInTheBikesFiguresAndWinTheSameRaceSooner) {
    auto library = ShopLibrarySO::GetLocalFile();
    auto bike = XeLibrarySO::GetLocalFile()->getXeInformationSO(0);
    const EngineProperties& kind = bike->StandardEngineOption().engineProperties();
    std::vector<std::shared_ptr<ItemInformationSO>> parts;  // two force parts the starting coins cover
    int32_t spent = 0;
    for (const auto& item : library->getForceItemList(kind))
        if (parts.size() < 2 && spent + *item->getItemPrice() <= kStartCoins) {
            parts.push_back(item);
            spent += *item->getItemPrice();
        }
    ASSERT_EQ(parts.size(), 2u) << "two force parts for the first bike within the starting coins";

    test::TempFolder stock;
    const double before = RaceTime(stock.path());
    Play("tap \"ITEMS\"\ntap \"FORCE\"\ntap \"SLOT 1\"\ntap \"" + parts[0]->itemName + "\"\ntap \"BUY\"\ntap \"SLOT 2\"\ntap \"" +
         parts[1]->itemName + "\"\ntap \"BUY\"\nexpect-text \"On this bike: +\"\n");
    EXPECT_EQ(Coins(), kStartCoins - spent);

    ChosenBikeInformation record(0);
    const EngineOption tuned = bike->getAdjustEngineOption(*record.getAbilityVarible());
    float force = tuned.MaxEngineForce();
    auto constants = UnifiedConstantSO::GetLocalFile();
    for (const auto& part : parts)
        for (const ItemProperties& property : part->itemProperties())
            if (property.canUsing(kind)) force += property.getBonusForce(*constants) * tuned.MaxEngineForce() / 100.f;
    ASSERT_GT(force, tuned.MaxEngineForce());
    Play("expect-text \"" + FormatF0(force) + "\"\n");
    Play("tap \"ABILITY\"\nexpect-text \"" + FormatF1(force) + "\"\n");  // the ability screen's figure too

    const double after = RaceTime(data_.path());
    ASSERT_GT(before, 0.0);
    ASSERT_GT(after, 0.0);
    EXPECT_LT(after, before) << "stock " << before << " s, with parts " << after << " s";
}

// Felt on the strip: the same 402 m battle race, the same driver and seed, finishes sooner on a
// bike given an engine part and ability levels through the garage.
TEST_F(GarageScript, ABikeTunedInTheGarageRunsTheQuarterMileSooner) {
    test::TempFolder stock;
    const double before = RaceTime(stock.path());

    auto item = ShopLibrarySO::GetLocalFile()->getAllItemList().front();
    Play("tap \"ITEMS\"\ntap \"SLOT 1\"\ntap \"" + item->itemName + "\"\ntap \"BUY\"\n"
         "tap-path Menu Canvas/Garage State Pannel/Item Equipment/Slots Pannel/Back Button\n"
         "tap \"ABILITY\"\ntap \"POINT\"\ntap \"POINT\"\ntap \"POINT\"\ntap \"POINT\"\n"
         "tap-path " + kAbility + "Force/Upgrade Button\ntap-path " + kAbility + "Force/Upgrade Button\n"
         "tap-path " + kAbility + "Max Speed/Upgrade Button\ntap-path " + kAbility + "Dash/Upgrade Button\n");
    EXPECT_EQ(BikeFile(0)["_abilityVarible"]["members"]["_forceStep"], 3 * 3);
    const double after = RaceTime(data_.path());
    ASSERT_GT(before, 0.0);
    ASSERT_GT(after, 0.0);
    EXPECT_LT(after, before - 0.3) << "stock " << before << " s, tuned " << after << " s";
}

}  // namespace
}  // namespace rl
