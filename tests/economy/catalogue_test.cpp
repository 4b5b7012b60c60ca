// The bike catalogue: price conversions, index clamping, the ability-point price, the two
// tuned engines, the exhaust-sound record, and the shipped catalogue content.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "economy/AbilityType.h"
#include "economy/AbilityVarible.h"
#include "economy/ChosenBikeInformation.h"
#include "economy/ItemInformationSO.h"
#include "economy/ItemProperties.h"
#include "economy/ShopLibrarySO.h"
#include "economy/UnifiedConstantSO.h"
#include "economy/XeInformationSO.h"
#include "economy/XeEquipmentItems.h"
#include "economy/XeLibrarySO.h"
#include "physics/EngineOption.h"
#include "physics/StandardEngineSO.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/json/FieldIO.h"

namespace rl {
namespace {

// Scale factors all set to one value.
UnifiedConstantSO Factors(float all) { return UnifiedConstantSO(all, all, all, all, all, all, all, all); }

// Skin i gets the price constant 10 * i, so with a skin factor of 10 skin 2 costs 20 x 10 = 200
// and skin 0 is free. A count of 0 gives an empty list, which the empty-list test relies on.
std::vector<SkinItem> Skins(int count) {
    std::vector<SkinItem> skins;
    for (int i = 0; i < count; ++i)
        skins.emplace_back("Bikes/Test/" + std::to_string(i), "Skin " + std::to_string(i), "", float(10 * i));
    return skins;
}

// The null engine and empty curves make this bike fit only for price, skin and index tests. Tests
// that tune an engine need TunableBike.
std::shared_ptr<XeInformationSO> Bike(std::string name, float price, int skins = 3) {
    return std::make_shared<XeInformationSO>(std::move(name), price, 0.f, Curve(), Skins(skins), nullptr,
                                             EngVaribleOnAbiliity(), ExhoustSoundOnAbility());
}

// Every factor converts to whole units by truncating the single-precision product toward zero.
TEST(CataloguePrices, WholeUnitsTruncateTheProduct) {
    struct Case {
        float factor, constant;
        int32_t whole;
    } cases[] = {
        {10.f, 12.5f, 125},
        {0.999f, 3.f, 2},     // 2.997
        {1.f, -2.5f, -2},     // toward zero, not down
        {10.f, 0.7f, 7},      // 6.99999988 in double, exactly 7 in single precision
        {3.f, 0.1f, 0},       // 0.3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.factor) + " x " + std::to_string(c.constant));
        // With all eight factors equal, one row can check every whole-unit conversion, but a
        // conversion that reads the wrong factor would still pass. The next test covers that with
        // eight different factors.
        const UnifiedConstantSO uc = Factors(c.factor);
        EXPECT_EQ(uc.getRealXePrice(c.constant), c.whole);
        EXPECT_EQ(uc.getSkinPrice(c.constant), c.whole);
        EXPECT_EQ(uc.getChallengeReward(c.constant), c.whole);
        EXPECT_EQ(uc.getBetValue(c.constant), c.whole);
        EXPECT_EQ(Bike("B", c.constant)->getXePrice(uc), c.whole);
    }
}

TEST(CataloguePrices, EachConversionUsesItsOwnFactor) {
    // Each factor is a different number, so a swapped one changes the result: the force bonus is
    // 2.5 x 4 = 10, while the speed factor would give 12.5.
    const UnifiedConstantSO uc(2.f, 3.f, 4.f, 5.f, 6.f, 7.f, 8.f, 9.f);
    EXPECT_EQ(uc.getRealXePrice(10.f), 20);
    EXPECT_EQ(uc.getSkinPrice(10.f), 30);
    EXPECT_FLOAT_EQ(uc.getReal_ForceBonus(2.5f), 10.f);
    EXPECT_FLOAT_EQ(uc.getReal_MaxSpeedBonus(2.5f), 12.5f);
    EXPECT_FLOAT_EQ(uc.getReal_OverflowDurationBonus(2.5f), 15.f);
    EXPECT_FLOAT_EQ(uc.getReal_CluthSentivityBonus(2.5f), 17.5f);
    EXPECT_EQ(uc.getChallengeReward(10.f), 80);
    EXPECT_EQ(uc.getBetValue(10.f), 90);
    // The way back from a bet's value to its constant divides by the same factor, 90 / 9 = 10, and
    // undoes getBetValue above.
    EXPECT_FLOAT_EQ(uc.getBetConstant(90.f), 10.f);
}

TEST(CataloguePrices, SkinPriceIsKeptAsTheLastComputedPrice) {
    SkinItem skin("Bikes/Test/Red", "Red", "Skin Icons/Test/Red", 12.5f);
    EXPECT_EQ(skin.VirtualPrice(), 0);
    // Only the skin factor is 4, so 12.5 x 4 = 50, where any other factor would give 12. Until
    // this first call VirtualPrice stays at 0, so code that reads it must have asked for the price
    // before.
    EXPECT_EQ(skin.getSkinPrice(UnifiedConstantSO(1.f, 4.f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.f)), 50);
    EXPECT_EQ(skin.VirtualPrice(), 50);
}

// Resources is shared by the whole process, so assets put there by one test would be found by the
// next. Clearing on both sides keeps the order of tests from mattering.
class CataloguePricesFromAssets : public ::testing::Test {
protected:
    void SetUp() override { Resources::Clear(); }
    void TearDown() override { Resources::Clear(); }
};

TEST_F(CataloguePricesFromAssets, ReadTheSharedFactorsAndGiveNoneWithoutThem) {
    auto bike = Bike("B", 12.5f);
    Resources::Put(UnifiedConstantSO::kPath, std::make_shared<UnifiedConstantSO>(Factors(10.f)));
    // Called without factors, the prices look them up in Resources: 12.5 x 10 = 125 for the bike,
    // and 20 x 10 = 200 for skin 2. These overloads return an optional, as the lookup can fail.
    EXPECT_EQ(bike->getXePrice(), 125);
    EXPECT_EQ(bike->getSkinItem(2)->getSkinPrice(), 200);

    // Clearing alone would not take the factors away: CatalogueContent below also clears first and
    // then still loads the shipped ones. An asset of the wrong type on the path makes the lookup
    // fail, and the price must then be none rather than 0, which would read as free.
    Resources::Clear();
    Resources::Put(UnifiedConstantSO::kPath, std::make_shared<XeLibrarySO>());  // an asset of another type
    LogCapture log;
    EXPECT_EQ(bike->getXePrice(), std::nullopt);
    EXPECT_EQ(bike->getSkinItem(0)->getSkinPrice(), std::nullopt);
}

TEST(CatalogueIndex, PastTheEndGivesTheLastEntry) {
    XeLibrarySO library;
    for (int i = 0; i < 6; ++i) library.xeInforationSOs.push_back(Bike("Bike " + std::to_string(i), 0.f));
    auto bike = Bike("Skins", 0.f, 4);
    // The library has six bikes and the bike four skins, so the same index can be in range for one
    // and past the end for the other: index 5 is the last bike but gives skin 3.
    struct Case {
        int index, bike, skin;
    } cases[] = {{0, 0, 0}, {3, 3, 3}, {5, 5, 3}, {6, 5, 3}, {99, 5, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(library.getXeInformationSO(c.index), library.xeInforationSOs[size_t(c.bike)]);
        // Addresses are compared, so the result must be the entry in the bike's own list and not a
        // copy. Such a pointer is good only as long as the bike and its list are.
        EXPECT_EQ(bike->getSkinItem(c.index), &bike->SkinItemList()[size_t(c.skin)]);
    }
    EXPECT_EQ(library.Length(), 6);
    EXPECT_EQ(bike->skinLength(), 4);
}

// An empty list has no last entry to fall back on, so the clamped index must not be used and
// callers get null.
TEST(CatalogueIndex, EmptyListsGiveNone) {
    EXPECT_EQ(XeLibrarySO().getXeInformationSO(0), nullptr);
    EXPECT_EQ(Bike("No skins", 0.f, 0)->getSkinItem(0), nullptr);
}

TEST(CatalogueIndex, RandomSkinCanBeAnySkinOfTheBike) {
    Random::InitState(7);
    for (int count : {1, 4}) {
        auto bike = Bike("B", 0.f, count);
        std::set<int> drawn;
        // With four skins, 400 draws miss one of them with a chance far below one in a billion,
        // and the fixed seed makes the draws repeatable. The set's size, lowest and highest entry
        // together prove that exactly 0 to count - 1 were drawn.
        for (int i = 0; i < 400; ++i) drawn.insert(bike->getRandomSkin());
        EXPECT_EQ(int(drawn.size()), count);
        EXPECT_EQ(*drawn.begin(), 0);
        EXPECT_EQ(*drawn.rbegin(), count - 1);
    }
}

// A four-stroke manual engine with standard numbers far from any curve value below.
EngineOption StandardEngine() {
    // The numbers are, in order, the TPS acceleration, force, top speed, over-rev duration and
    // clutch value. Four gear entries give a gearLength of 3. The four-stroke, FI and DOHC choices
    // decide which items of the item tests below apply, so changing them changes the expected
    // bonuses there.
    return EngineOptionBuilder()
        .Properties({EngineType::FourStoke, TranmissionType::Manual, InjectionType::FI, CamshaftType::DOHC})
        .Numbers(9000.f, 400.f, 270.f, 1.2f, 1.5f)
        .Gears({0.f, 0.3f, 0.6f, 1.f})
        .Curves(Curve::Constant(1.f), Curve::Constant(1.f), Curve::Constant(1.f), Curve::Constant(1.f),
                Curve::Constant(0.05f), Curve::Constant(1.f), Curve::Constant(0.5f))
        .Build();
}

// The engine as a standard engine asset, the way the catalogue holds it.
std::shared_ptr<StandardEngineSO> EngineAsset(const EngineOption& engine) {
    auto asset = std::make_shared<StandardEngineSO>();
    // The engine goes in through the asset's own JSON field, so this also depends on EngineOption
    // surviving a write and a read. It is EXPECT and not ASSERT because a fatal assertion can only
    // be used in a function that returns void.
    EXPECT_TRUE(FromJson("{\"_engineOption\":" + ToJson(engine) + "}", *asset));
    return asset;
}

// Level curves that read back the level: force 100 per level, speed 10 + level, over-rev
// level / 10, dash level / 100.
EngVaribleOnAbiliity LevelCurves() {
    // The leading 30 is the cap on total points. In each group the first number is the ability's
    // maximum level and the next two match its curve at level 1 and at that maximum: force runs
    // from 100 at level 1 to 1000 at level 10, speed from 11 at level 1 to 18 at level 8.
    return EngVaribleOnAbiliity(30, {10.f, 100.f, 1000.f, Curve::Linear(0.f, 0.f, 10.f, 1000.f)},
                                {8.f, 11.f, 18.f, Curve::Linear(0.f, 10.f, 10.f, 20.f)},
                                {6.f, 0.1f, 0.6f, Curve::Linear(0.f, 0.f, 10.f, 1.f)},
                                {1.f, 0.01f, 0.01f, Curve::Linear(0.f, 0.f, 10.f, 0.1f)});
}

// Each call builds a new bike with its own engine asset, so a test may change the bike's public
// fields without another test seeing it.
std::shared_ptr<XeInformationSO> TunableBike() {
    return std::make_shared<XeInformationSO>("Tunable", 100.f, 1.f, Curve::Constant(1.f), Skins(1),
                                             EngineAsset(StandardEngine()), LevelCurves(), ExhoustSoundOnAbility());
}

// All four arguments are plain ints, so a swapped pair compiles without a word. The order is
// force, speed, over-rev, dash, and the dash level is the one stored as clutch sensitivity.
AbilityVarible Levels(int force, int speed, int overflow, int dash) {
    AbilityVarible levels;
    levels.SetForceLevel(force);
    levels.SetMaxspeedLevel(speed);
    levels.SetOverflowdurationLevel(overflow);
    levels.SetCluthsentivityLevel(dash);
    return levels;
}

TEST(CatalogueAbilityEngine, NumbersComeFromTheLevelCurvesAlone) {
    auto bike = TunableBike();
    struct Case {
        int force, speed, overflow, dash;
    } cases[] = {{1, 1, 1, 1}, {3, 5, 2, 7}, {10, 8, 6, 1}};
    // For 3/5/2/7 the curves give 300, 15, 0.2 and 0.07, with nothing left of the standard 400,
    // 270, 1.2 and 1.5. Dash level 7 is above the maximum of 1 in LevelCurves and is still read
    // straight off the curve: tuning does not apply the level limits.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.force) + "/" + std::to_string(c.speed) + "/" + std::to_string(c.overflow) +
                     "/" + std::to_string(c.dash));
        const EngineOption tuned = bike->getAdjustEngineOption(Levels(c.force, c.speed, c.overflow, c.dash));
        EXPECT_FLOAT_EQ(tuned.MaxEngineForce(), 100.f * float(c.force));
        EXPECT_FLOAT_EQ(tuned.MaxSpeed(), 10.f + float(c.speed));
        EXPECT_FLOAT_EQ(tuned.OverflowDuration(), float(c.overflow) / 10.f);
        EXPECT_FLOAT_EQ(tuned.CluthSetivity(), float(c.dash) / 100.f);
    }
}

TEST(CatalogueAbilityEngine, SharesTheStandardEnginesTablesAndLeavesItAlone) {
    auto bike = TunableBike();
    const EngineOption& standard = bike->StandardEngineOption();
    const EngineOption tuned = bike->getAdjustEngineOption(Levels(4, 4, 4, 4));
    // Equal addresses mean that the gear table and the properties are shared and not copied. A
    // change made through one engine would therefore show in the other.
    EXPECT_EQ(&tuned.gearOption(), &standard.gearOption());
    EXPECT_EQ(&tuned.engineProperties(), &standard.engineProperties());
    EXPECT_EQ(tuned.gearLength(), 3);
    EXPECT_EQ(tuned.LifeForceMap, standard.LifeForceMap);
    EXPECT_EQ(tuned.GearForceMap, standard.GearForceMap);
    EXPECT_EQ(tuned.TPS_Acceleration_On_PhanTramRPM(), standard.TPS_Acceleration_On_PhanTramRPM());
    EXPECT_EQ(tuned.RPMforOverflow(), standard.RPMforOverflow());
    EXPECT_EQ(tuned.WheelieTorqueOnForce(), standard.WheelieTorqueOnForce());
    EXPECT_EQ(tuned.ForceScaleOnOverflow(), standard.ForceScaleOnOverflow());
    EXPECT_EQ(tuned.OverflowReceiveOnGear(), standard.OverflowReceiveOnGear());
    // No ability covers the TPS acceleration, so the tuned engine keeps the standard 9000.
    EXPECT_FLOAT_EQ(tuned.TPS_Acceleration(), 9000.f);
    // Read after the tuning on purpose: a tuning that wrote into the shared engine would show up
    // here as 400 for force level 4 only by chance, but as 14 instead of 270 for the speed.
    EXPECT_FLOAT_EQ(standard.MaxEngineForce(), 400.f);
    EXPECT_FLOAT_EQ(standard.MaxSpeed(), 270.f);
    EXPECT_FLOAT_EQ(standard.OverflowDuration(), 1.2f);
    EXPECT_FLOAT_EQ(standard.CluthSetivity(), 1.5f);
}

TEST(CatalogueAbilityEngine, MissingStandardEngineGivesAnUnusableRecord) {
    auto bike = std::make_shared<XeInformationSO>("No engine", 1.f, 1.f, Curve(), Skins(1), nullptr, LevelCurves(),
                                                  ExhoustSoundOnAbility());
    // This call returns a plain record, not an optional, so a missing engine can only be seen
    // through Problems(). The level curves are present here, which leaves the null engine as what
    // is wrong.
    EXPECT_FALSE(bike->getAdjustEngineOption(AbilityVarible()).Problems().empty());
}

TEST(CatalogueAbilityPointPrice, ScaleAtTheTotalAfterThePurchase) {
    auto bike = TunableBike();
    bike->PriceOnPerAP_constant = 1.5f;
    // The keys sit at totals 5 and 8 because the price reads the scale at the total the player
    // will have once the point is bought. The first two numbers of a key are that total and the
    // scale.
    bike->AP_PriceScale_OnApLevel = Curve({{5.f, 2.f, 0.f, 0.f}, {8.f, 3.33f, 0.f, 0.f}});
    const UnifiedConstantSO uc = Factors(100.f);
    ChosenBikeInformation record(0);
    LogCapture log;
    // A fresh record already counts 4 points, so the next total is 5 and the price is 1.5 x 2 x
    // 100 = 300.
    EXPECT_EQ(bike->getNextAbilityPointPrice(record, uc), 300);
    EXPECT_TRUE(log.contains("Next level: 5\n PriceScale: 2"));

    // Three unused points raise the total to 7, so the next purchase reads the key at 8. The
    // product 499.5 is truncated like the other prices, not rounded to 500.
    for (int i = 0; i < 3; ++i) record.AddOne_NotUsedAP();
    const int32_t eighth = bike->getNextAbilityPointPrice(record, uc);
    EXPECT_EQ(eighth, 499);  // 1.5 x 3.33 x 100 = 499.5
    // Spending a point turns an unused one into a level and a reset turns it back, so the total
    // stays 7 and the price must not move. Otherwise a player could change the price by shuffling
    // points.
    record.AddAbilityLevel(AbilityType::EngineForce);
    record.AddAbilityLevel(AbilityType::EngineForce);
    EXPECT_EQ(bike->getNextAbilityPointPrice(record, uc), eighth);
    record.ResetAP();
    EXPECT_EQ(bike->getNextAbilityPointPrice(record, uc), eighth);
}

// The standard engine of TunableBike with items from a library made in code.
class CatalogueItemEngine : public ::testing::Test {
protected:
    void SetUp() override {
        Resources::Clear();
        using UF = PropertiesUsingFor;
        auto library = std::make_shared<ShopLibrarySO>();
        // Slots name items by their position in itemLists, so the order of the calls below is what
        // the slot numbers in the tests mean. Inserting an item in the middle would shift all
        // those after it.
        auto item = [&](std::vector<ItemProperties> properties) {
            library->itemLists.push_back(
                std::make_shared<ItemInformationSO>("Item", "", 1, 100.f, std::move(properties)));
        };
        item({});                                                    // 0: the empty-slot placeholder
        item({{UF::All, 5.f, 0.f, 0.f, 0.f}});                       // 1: +10 % force
        item({{UF::FourStoke, 5.f, 0.f, 0.f, 0.f}});                 // 2: +10 % force, four-strokes
        item({{UF::TwoStore, 50.f, 0.f, 0.f, 0.f}});                 // 3: two-strokes only
        // The four numbers are force, speed, over-rev and clutch constants. The standard engine is
        // both FI and DOHC, so both properties apply: speed +10 %, over-rev +20 % and clutch +30
        // %, which gives 297, 1.44 and 1.95.
        item({{UF::Fi, 0.f, 5.f, 10.f, 0.f}, {UF::DOHC, 0.f, 0.f, 0.f, 15.f}});  // 4
        Resources::Put(ShopLibrarySO::kPath, library);
        // Bonus factor 2 on every kind: a constant of 5 is 10 %.
        Resources::Put(UnifiedConstantSO::kPath,
                       std::make_shared<UnifiedConstantSO>(10.f, 1.f, 2.f, 2.f, 2.f, 2.f, 1.f, 1.f));
    }
    void TearDown() override { Resources::Clear(); }

    static XeEquipmentItems Slots(std::vector<int32_t> pointers) {
        return XeEquipmentItems::FromPointerIndexList(std::move(pointers));
    }
};

TEST_F(CatalogueItemEngine, BonusesArePercentagesOfTheStandardNumbers) {
    auto bike = TunableBike();
    // Percentages are added before they are applied: items 1 and 2 give 400 + 20 % = 480, not 400
    // x 1.1 x 1.1 = 484. The same item in two slots counts once, so 440. Index 99 gives no bonus
    // at all, unlike bike and skin indices, which fall back to the last entry; here that would be
    // item 4 and a speed of 297.
    struct Case {
        const char* name;
        std::vector<int32_t> slots;
        float force, speed, overflow, cluth;
    } cases[] = {
        {"empty", {0, 0, 0, 0, 0}, 400.f, 270.f, 1.2f, 1.5f},
        {"two items", {1, 0, 2, 0, 0}, 480.f, 270.f, 1.2f, 1.5f},
        {"one item twice", {1, 1, 0, 0, 0}, 440.f, 270.f, 1.2f, 1.5f},
        {"not for this engine", {3, 0, 0, 0, 0}, 400.f, 270.f, 1.2f, 1.5f},
        {"past the library", {99, 0, 0, 0, 0}, 400.f, 270.f, 1.2f, 1.5f},
        {"two properties", {0, 0, 0, 0, 4}, 400.f, 297.f, 1.44f, 1.95f},
        {"all at once", {4, 1, 2, 1, 4}, 480.f, 297.f, 1.44f, 1.95f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<EngineOption> tuned = bike->getEngineOptionOnItemEquipment(Slots(c.slots));
        // None is a possible answer, so the result has to be checked before it is dereferenced
        // below.
        ASSERT_TRUE(tuned);
        EXPECT_FLOAT_EQ(tuned->MaxEngineForce(), c.force);
        EXPECT_FLOAT_EQ(tuned->MaxSpeed(), c.speed);
        EXPECT_FLOAT_EQ(tuned->OverflowDuration(), c.overflow);
        EXPECT_FLOAT_EQ(tuned->CluthSetivity(), c.cluth);
        EXPECT_EQ(&tuned->gearOption(), &bike->StandardEngineOption().gearOption());
    }
}

// The race engine: the items' percentages are of the ability-tuned numbers (force 100 x level,
// speed 10 + level), summed and counted once per item; without the library the abilities alone.
TEST_F(CatalogueItemEngine, TheRaceEngineAddsThePartsToTheAbilityTunedNumbers) {
    auto bike = TunableBike();
    struct Case {
        const char* name;
        std::vector<int32_t> slots;
        float force, speed;
    } cases[] = {
        {"no parts", {0, 0, 0, 0, 0}, 300.f, 15.f},
        {"two parts", {1, 0, 2, 0, 0}, 360.f, 15.f},
        {"one part twice", {1, 1, 0, 0, 0}, 330.f, 15.f},
        {"speed and force", {4, 1, 0, 0, 0}, 330.f, 16.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Levels 3 and 5 give the base of 300 force and 15 speed. Items 1 and 2 then make 300 + 20
        // % = 360, and item 4 makes 15 + 10 % = 16.5; the standard 400 and 270 play no part.
        const EngineOption race = bike->getRaceEngineOption(Levels(3, 5, 2, 7), Slots(c.slots));
        EXPECT_FLOAT_EQ(race.MaxEngineForce(), c.force);
        EXPECT_FLOAT_EQ(race.MaxSpeed(), c.speed);
    }
    Resources::Clear();
    // The wrong type on the path makes the library lookup fail. The race engine then falls back to
    // the ability-tuned 300 and logs it, where getEngineOptionOnItemEquipment gives none.
    Resources::Put(ShopLibrarySO::kPath, std::make_shared<XeLibrarySO>());
    LogCapture log;
    EXPECT_FLOAT_EQ(bike->getRaceEngineOption(Levels(3, 5, 2, 7), Slots({1, 2, 0, 0, 0})).MaxEngineForce(), 300.f);
    EXPECT_TRUE(log.contains("races without its parts"));
}

TEST_F(CatalogueItemEngine, LeavesTheBikesSlotsAndStandardEngineAlone) {
    auto bike = TunableBike();
    // Item 1 is in two slots on purpose: counting it once must not be done by removing the
    // duplicate from the player's own slots.
    const XeEquipmentItems slots = Slots({1, 1, 0, 0, 0});
    ASSERT_TRUE(bike->getEngineOptionOnItemEquipment(slots));
    EXPECT_EQ(slots.pointerIndexList(), (std::vector<int32_t>{1, 1, 0, 0, 0}));
    EXPECT_FLOAT_EQ(bike->StandardEngineOption().MaxEngineForce(), 400.f);
}

TEST_F(CatalogueItemEngine, NoneWithoutTheItemLibrary) {
    Resources::Clear();
    Resources::Put(ShopLibrarySO::kPath, std::make_shared<XeLibrarySO>());
    LogCapture log;
    // None, and not the standard engine, lets a caller tell a missing library from empty slots,
    // which give an engine with the plain 400.
    EXPECT_EQ(TunableBike()->getEngineOptionOnItemEquipment(Slots({1, 0, 0, 0, 0})), std::nullopt);
}

TEST(CatalogueAbilityLimits, MaxLevelPerAbility) {
    const EngVaribleOnAbiliity limits = LevelCurves();
    EXPECT_EQ(limits.MaxTotalAbilityPoint(), 30);
    EXPECT_EQ(limits.maxAbilityLevel(AbilityType::EngineForce), 10.f);
    EXPECT_EQ(limits.maxAbilityLevel(AbilityType::MaxSpeed), 8.f);
    EXPECT_EQ(limits.maxAbilityLevel(AbilityType::OverflowDuration), 6.f);
    EXPECT_EQ(limits.maxAbilityLevel(AbilityType::DashForce), 1.f);
    // A value outside the four abilities gets a maximum of 0 and not the limit of some other
    // ability.
    EXPECT_EQ(limits.maxAbilityLevel(static_cast<AbilityType>(4)), 0.f);
}

TEST(CatalogueExhaustSound, NumbersFromLevelSumsAndNoCurves) {
    // The two slopes differ, 0.1 per level for the volume and 0.2 for the pitch, so mixed-up sums
    // show: 7 gives volume 0.7 and 6 gives pitch 1.2, while swapped sums would give 0.6 and 1.4.
    const ExhoustSoundOnAbility tuning(Curve::Linear(0.f, 0.f, 20.f, 2.f), Curve::Linear(0.f, 0.f, 20.f, 4.f));
    // force + speed = 7 for the volume, dash + over-rev = 6 for the pitch.
    const ExhoustSoundOnAbility sound = tuning.Ref_ExhoustSoundValue(Levels(3, 4, 1, 5));
    EXPECT_FLOAT_EQ(sound.volumeValue, 0.7f);
    EXPECT_FLOAT_EQ(sound.pitchValue, 1.2f);
    // The result has the same type as the tuning but carries only the two numbers, so new levels
    // must be applied to the bike's tuning and not to an earlier result.
    EXPECT_TRUE(sound.VolumeValue_OnForceAndSpeed.empty());
    EXPECT_TRUE(sound.PitchValue_OnOverflowAndCluth.empty());
}

// The catalogue the game ships with.
class CatalogueContent : public ::testing::Test {
protected:
    // Clearing comes before loading, so a library or factors that another test put on these paths
    // are not taken for the shipped ones. A failed ASSERT here keeps the test body from running
    // with a null library.
    void SetUp() override {
        Resources::Clear();
        library = XeLibrarySO::GetLocalFile();
        constants = UnifiedConstantSO::GetLocalFile();
        ASSERT_TRUE(library);
        ASSERT_TRUE(constants);
    }
    void TearDown() override { Resources::Clear(); }

    std::shared_ptr<XeLibrarySO> library;
    std::shared_ptr<UnifiedConstantSO> constants;
};

TEST_F(CatalogueContent, SixBikesWithUsableEnginesSkinsAndLimits) {
    ASSERT_EQ(library->Length(), 6);
    for (int i = 0; i < library->Length(); ++i) {
        auto bike = library->getXeInformationSO(i);
        ASSERT_TRUE(bike) << "bike " << i;
        SCOPED_TRACE(bike->xeName);
        const EngineOption& engine = bike->StandardEngineOption();
        // The streamed message is evaluated only when the check fails, so front() is never called
        // on an empty list of problems.
        EXPECT_TRUE(engine.Problems().empty()) << engine.Problems().front();
        const bool automatic = engine.engineProperties().tranmissionType() == TranmissionType::Automatic;
        if (automatic) {
            EXPECT_EQ(engine.gearLength(), 1);
        } else {
            EXPECT_EQ(engine.engineProperties().tranmissionType(), TranmissionType::Manual);
            EXPECT_GE(engine.gearLength(), 4);
            EXPECT_LE(engine.gearLength(), 6);
        }
        EXPECT_GE(bike->skinLength(), 3);
        EXPECT_LE(bike->skinLength(), 5);
        for (const SkinItem& skin : bike->SkinItemList()) {
            // The model path is made of the bike's name and the skin's name, so renaming either in
            // the catalogue means changing the path with it.
            EXPECT_EQ(skin.SkinModel, "Bikes/" + bike->xeName + "/" + skin.SkinName);
            EXPECT_FALSE(skin.SkinIcon.empty());
        }
        // Level 1 is the standard engine; every level above is a gain.
        const EngVaribleOnAbiliity& a = bike->varibleOnAbility();
        EXPECT_FLOAT_EQ(a.getMaxForce(1), engine.MaxEngineForce());
        EXPECT_FLOAT_EQ(a.getMaxSpeed(1), engine.MaxSpeed());
        EXPECT_FLOAT_EQ(a.getOverflowDuration(1), engine.OverflowDuration());
        EXPECT_FLOAT_EQ(a.getDashForce(1), engine.CluthSetivity());
        // Full force tuning has to be worth more than 25 % and less than 60 %: a bike with 400
        // would have to end between 500 and 640.
        EXPECT_GT(a.getMaxForce(10), engine.MaxEngineForce() * 1.25f);
        EXPECT_LT(a.getMaxForce(10), engine.MaxEngineForce() * 1.6f);
        // A new record already counts 4 points, so a cap of 4 or less would leave nothing to buy.
        EXPECT_GT(a.MaxTotalAbilityPoint(), 4);
        EXPECT_FALSE(bike->exhoustSoundOnAbility.VolumeValue_OnForceAndSpeed.empty());
        EXPECT_FALSE(bike->exhoustSoundOnAbility.PitchValue_OnOverflowAndCluth.empty());
        // Total 5 is the first point a player can buy, and a scale of 1 there makes its price the
        // bike's own constant times the shared factor.
        EXPECT_FLOAT_EQ(bike->AP_PriceScale_OnApLevel.Evaluate(5), 1.f);
    }
}

TEST_F(CatalogueContent, EngineKindsDiffer) {
    std::set<EngineType> engines;
    std::set<TranmissionType> transmissions;
    std::set<InjectionType> injections;
    std::set<CamshaftType> camshafts;
    for (int i = 0; i < library->Length(); ++i) {
        const EngineProperties& kind = library->getXeInformationSO(i)->StandardEngineOption().engineProperties();
        engines.insert(kind.engineType());
        transmissions.insert(kind.tranmissionType());
        injections.insert(kind.injectionType());
        // A two-stroke engine has no camshaft, so its value is left out. Both camshaft kinds must
        // therefore come from four-stroke bikes.
        if (kind.engineType() == EngineType::FourStoke) camshafts.insert(kind.camshaftType());
    }
    EXPECT_EQ(engines, (std::set{EngineType::FourStoke, EngineType::TwoStoke}));
    EXPECT_EQ(transmissions, (std::set{TranmissionType::Manual, TranmissionType::Automatic}));
    EXPECT_EQ(injections, (std::set{InjectionType::Carburettor, InjectionType::FI}));
    EXPECT_EQ(camshafts, (std::set{CamshaftType::SOHC, CamshaftType::DOHC}));
}

TEST_F(CatalogueContent, CheapestFirstAndTheFirstBikeFitsTheStartingCoins) {
    // Starting below zero lets a first bike that costs 0 pass. The comparison is strict, so two
    // bikes at the same whole price fail even if their constants differ by a fraction.
    int32_t previous = -1;
    for (int i = 0; i < library->Length(); ++i) {
        const int32_t price = library->getXeInformationSO(i)->getXePrice(*constants);
        EXPECT_GT(price, previous) << "bike " << i;
        previous = price;
    }
    EXPECT_LE(library->getXeInformationSO(0)->getXePrice(*constants), 10000);
}

}  // namespace
}  // namespace rl

#include "economy/SaveLoadSystem.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Scene.h"
#include "support/TempFolder.h"

namespace rl {
namespace {

TEST(CatalogueSavedBikes, NextPointPriceFollowsThePlayersOwnRecord) {
    test::TempFolder data;
    // The override is set before the save system exists, so the test works on an empty temporary
    // folder and not on the player's own saves.
    SetDataFolderOverride(data.path());
    {
        // The inner scope destroys the scene and its save system while the override and the
        // temporary folder are still in place.
        Scene scene;
        auto& saves = scene.CreateGameObject("saves").AddComponent<SaveLoadSystem>();
        auto bike = XeLibrarySO::GetLocalFile()->getXeInformationSO(1);
        const auto first = bike->getNextAbilityPointPrice(1);
        ASSERT_TRUE(first);
        // The index overload finds the record in the save system, so it must agree with the price
        // for the same record passed in by hand.
        EXPECT_EQ(first, bike->getNextAbilityPointPrice(saves.chosenBikeInformations()[1]));
        saves.Add_NotUsedAP(1);
        // At least as much, not strictly more, since the shipped scale may stay level between two
        // totals and the price is cut to whole units.
        EXPECT_GE(*bike->getNextAbilityPointPrice(1), *first);  // one point more in total
        EXPECT_FALSE(bike->getNextAbilityPointPrice(99));        // no such record: none, logged
    }
    SetDataFolderOverride({});
}

}  // namespace
}  // namespace rl
