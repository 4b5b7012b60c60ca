// Engine items: label texts, which engines a property applies to, property texts, bonus and
// price conversion, the item library's lookup and lists, and the shipped item content.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "economy/EngineProperties.h"
#include "economy/ItemInformationSO.h"
#include "economy/ItemKinds.h"
#include "economy/ItemLabels.h"
#include "economy/ItemProperties.h"
#include "economy/ShopLibrarySO.h"
#include "economy/UnifiedConstantSO.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "support/ContentFixture.h"

namespace rl {
namespace {

using UF = PropertiesUsingFor;

// These are the opening tags of a heading. The expected texts add the words and the closing tags,
// so the tests compare the complete rich text character by character.
const std::string kOrange = "<color=#FF8500><b>";

// Scale factors with only the four bonus factors and the price factor set.
UnifiedConstantSO Constants(float price, float force, float speed, float overflow, float cluth) {
    // The skin, challenge and bet factors stay at 1, as the item tests do not use them.
    return UnifiedConstantSO(price, 1.f, force, speed, overflow, cluth, 1.f, 1.f);
}

// The number is read from each item and not from its place in the result, so the tests can see
// which library positions a list holds. A null entry would crash here, so the lists have to leave
// those out.
std::vector<int> Pointers(const ShopLibrarySO::ItemList& items) {
    std::vector<int> out;
    for (const auto& item : items) out.push_back(item->pointerIndex());
    return out;
}

EngineProperties Engine(EngineType e, TranmissionType t, InjectionType i, CamshaftType c) { return {e, t, i, c}; }

// The kinds of the catalogue's engines.
const EngineProperties kScooter = Engine(EngineType::TwoStoke, TranmissionType::Automatic, InjectionType::Carburettor,
                                         CamshaftType::All);
const EngineProperties kSport = Engine(EngineType::FourStoke, TranmissionType::Manual, InjectionType::FI,
                                       CamshaftType::DOHC);
const EngineProperties kSohcCarbManual = Engine(EngineType::FourStoke, TranmissionType::Manual,
                                                InjectionType::Carburettor, CamshaftType::SOHC);
const EngineProperties kSohcFiAuto = Engine(EngineType::FourStoke, TranmissionType::Automatic, InjectionType::FI,
                                            CamshaftType::SOHC);
// Like the scooter, this engine has its camshaft at All, so it matches neither camshaft kind.
const EngineProperties kTwoStrokeManual = Engine(EngineType::TwoStoke, TranmissionType::Manual,
                                                 InjectionType::Carburettor, CamshaftType::All);

// --- labels ----------------------------------------------------------------------

TEST(ItemsLabels, BrandLabels) {
    // The last two rows lie just outside the known brands on either side. They give an empty
    // label, so an unknown value read from data shows as no text.
    const std::pair<ItemBrand, std::string> cases[] = {
        {ItemBrand::NONE, "STANDARD"},  {ItemBrand::PartStar, "Part-Star"},   {ItemBrand::YYK, "YYK"},
        {ItemBrand::UnoShin, "UnoShin"}, {ItemBrand::KingStreet, "KingStreet"}, {ItemBrand::Yakama, "YAKAMA"},
        {static_cast<ItemBrand>(6), ""}, {static_cast<ItemBrand>(-1), ""},
    };
    for (const auto& [brand, label] : cases) EXPECT_EQ(BrandLabel::GetBrandLabel(brand), label) << int(brand);
}

TEST(ItemsLabels, EngineParameterLabels) {
    using L = EngineParameterLabel;
    EXPECT_EQ(L::GetEngineTypeLabel(EngineType::All), "ALL");
    EXPECT_EQ(L::GetEngineTypeLabel(EngineType::FourStoke), "4 STOKE ENGINE");
    EXPECT_EQ(L::GetEngineTypeLabel(EngineType::TwoStoke), "2 STOKE ENGINE");
    // The value after the last kind gives an empty text, and each of the four label functions has
    // such a check. An unknown kind must not fall back to ALL, because that would claim the part
    // fits any engine.
    EXPECT_EQ(L::GetEngineTypeLabel(static_cast<EngineType>(3)), "");
    EXPECT_EQ(L::GetTranmissionTypeLabel(TranmissionType::All), "ALL");
    EXPECT_EQ(L::GetTranmissionTypeLabel(TranmissionType::Manual), "MANUAL TRANMISSION");
    EXPECT_EQ(L::GetTranmissionTypeLabel(TranmissionType::Automatic), "AUTOMATIC TRANMISSION");
    EXPECT_EQ(L::GetTranmissionTypeLabel(static_cast<TranmissionType>(3)), "");
    EXPECT_EQ(L::GetInjectionTypeLabel(InjectionType::All), "ALL");
    EXPECT_EQ(L::GetInjectionTypeLabel(InjectionType::Carburettor), "CARBURETTOR INTAKE");
    EXPECT_EQ(L::GetInjectionTypeLabel(InjectionType::FI), "FI INTAKE");
    EXPECT_EQ(L::GetInjectionTypeLabel(static_cast<InjectionType>(3)), "");
    EXPECT_EQ(L::GetCamshaftTypeLabel(CamshaftType::All), "ALL");
    EXPECT_EQ(L::GetCamshaftTypeLabel(CamshaftType::SOHC), "SOHC CAMSHAFT");
    EXPECT_EQ(L::GetCamshaftTypeLabel(CamshaftType::DOHC), "DOHC CAMSHAFT");
    EXPECT_EQ(L::GetCamshaftTypeLabel(static_cast<CamshaftType>(-1)), "");
}

TEST(ItemsLabels, PropertyHeadings) {
    // Kind All has no heading at all, because its bonuses need no condition. An unknown kind
    // leaves just the leading space, with no coloured text and no line break.
    const std::pair<UF, std::string> cases[] = {
        {UF::All, ""},
        {UF::FourStoke, " " + kOrange + "4 Stoke engine:</b></color>\n"},
        {UF::TwoStore, " " + kOrange + "2 Stoke engine:</b></color>\n"},
        {UF::DOHC, " " + kOrange + "DOHC camshaft:</b></color>\n"},
        {UF::SOHC, " " + kOrange + "SOHC camshaft:</b></color>\n"},
        {UF::Fi, " " + kOrange + "Fi Intake:</b></color>\n"},
        {UF::Carburetor, " " + kOrange + "Carburetor Intake:</b></color>\n"},
        {UF::AutomaticTranmission, " " + kOrange + "Automatic tranmission</b></color>\n"},
        {UF::ManualTranmission, " " + kOrange + "Manual tranmission:</b></color>\n"},
        {static_cast<UF>(9), " "},
    };
    // The bonus constants are zero since the heading depends on the kind alone.
    for (const auto& [kind, heading] : cases)
        EXPECT_EQ(ItemProperties(kind, 0, 0, 0, 0).getUsingForLabel(), heading) << int(kind);
}

// --- applicability ---------------------------------------------------------------

struct UsingCase {
    // One row says whether a property of this kind counts on an engine with these four fields.
    UF kind;
    EngineProperties engine;
    bool applies;
};

// Most kinds look at a single field of the engine. The camshaft kinds also demand a four-stroke: a
// two-stroke marked DOHC gets nothing from a DOHC part, and neither does an engine whose stroke is
// left at All. Kinds outside the known range apply to no engine.
TEST(ItemsApplicability, ByEngineKind) {
    using E = EngineType;
    using T = TranmissionType;
    using I = InjectionType;
    using C = CamshaftType;
    // A default engine record has its four fields at All.
    const EngineProperties allAll;
    const UsingCase cases[] = {
        {UF::All, allAll, true},
        {UF::All, kScooter, true},
        {UF::All, kSport, true},
        {UF::FourStoke, kSport, true},
        {UF::FourStoke, kScooter, false},
        {UF::TwoStore, kScooter, true},
        {UF::TwoStore, kSport, false},
        {UF::DOHC, kSport, true},
        {UF::DOHC, kSohcFiAuto, false},
        {UF::DOHC, Engine(E::TwoStoke, T::Manual, I::FI, C::DOHC), false},
        {UF::DOHC, Engine(E::TwoStoke, T::Manual, I::FI, C::SOHC), false},
        {UF::DOHC, Engine(E::TwoStoke, T::Manual, I::FI, C::All), false},
        {UF::DOHC, Engine(E::All, T::Manual, I::FI, C::DOHC), false},
        {UF::SOHC, kSohcCarbManual, true},
        {UF::SOHC, kSport, false},
        {UF::SOHC, Engine(E::TwoStoke, T::Manual, I::FI, C::SOHC), false},
        {UF::Fi, kSport, true},
        {UF::Fi, kScooter, false},
        {UF::Carburetor, kScooter, true},
        {UF::Carburetor, kSport, false},
        {UF::AutomaticTranmission, kScooter, true},
        {UF::AutomaticTranmission, kSport, false},
        {UF::ManualTranmission, kSport, true},
        {UF::ManualTranmission, kScooter, false},
        {static_cast<UF>(9), kSport, false},
        {static_cast<UF>(-1), allAll, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ItemProperties(c.kind, 1, 0, 0, 0).canUsing(c.engine), c.applies)
            << "kind " << int(c.kind) << " engine " << int(c.engine.engineType()) << "/"
            << int(c.engine.tranmissionType()) << "/" << int(c.engine.injectionType()) << "/"
            << int(c.engine.camshaftType());
}

TEST(ItemsApplicability, AnEngineFieldLeftAtAllIsMatchedOnlyByAll) {
    const EngineProperties allAll;
    // The numbers 0 to 8 are the known kinds, with 0 standing for All. An engine that does not
    // state its kind gets general parts but none of the special ones, so All on the engine side
    // does not act as a wildcard.
    for (int k = 0; k <= 8; ++k)
        EXPECT_EQ(ItemProperties(static_cast<UF>(k), 1, 0, 0, 0).canUsing(allAll), k == 0) << k;
}

// --- property texts and bonuses ------------------------------------------------------

TEST(ItemsPropertyText, OneLinePerPositiveBonusInFixedOrder) {
    // With factors of 1 a constant prints as the same percentage, so these expectations show the
    // layout and nothing else.
    const auto unit = Constants(1, 1, 1, 1, 1);
    // The first three lines end in a space and a line break, while the clutch line has neither.
    // The code that joins several properties has to live with both endings.
    EXPECT_EQ(ItemProperties(UF::All, 2.5f, 3, 4, 5).getItemPropertiesLabel(unit),
              " +<b>2.5%</b> <i>max Force</i> \n"
              " +<b>3%</b> <i>max Speed</i> \n"
              " +<b>4%</b> <i>overflow</i> \n"
              " +<b>5%</b> <i>cluth sentivity</i>");
    // Zero and negative constants are left out; the heading stays.
    EXPECT_EQ(ItemProperties(UF::Fi, 0, -2, 0, 7).getItemPropertiesLabel(unit),
              " " + kOrange + "Fi Intake:</b></color>\n +<b>7%</b> <i>cluth sentivity</i>");
    // With no heading and no positive bonus the text is empty, without even a stray line break.
    EXPECT_EQ(ItemProperties(UF::All, 0, 0, 0, 0).getItemPropertiesLabel(unit), "");
}

TEST(ItemsPropertyText, PercentsGoThroughTheFactors) {
    // Each line has its own factor: 1.25 x 2 = 2.5, 5 x 0.5 = 2.5, 2 x 3 = 6 and 30 x 0.1 = 3.
    // Whole percentages must print without decimals, even where the product was calculated in
    // floats.
    const auto scaled = Constants(1, 2, 0.5f, 3, 0.1f);
    EXPECT_EQ(ItemProperties(UF::All, 1.25f, 5, 2, 30).getItemPropertiesLabel(scaled),
              " +<b>2.5%</b> <i>max Force</i> \n"
              " +<b>2.5%</b> <i>max Speed</i> \n"
              " +<b>6%</b> <i>overflow</i> \n"
              " +<b>3%</b> <i>cluth sentivity</i>");
}

TEST(ItemsPropertyText, ItemTextEndsEveryPropertyWithALineBreak) {
    const auto unit = Constants(1, 1, 1, 1, 1);
    // A property with only a force or speed bonus already ends in a line break, and the item adds
    // another. That is why two breaks follow here, while a property that ends with the clutch line
    // gets one.
    ItemInformationSO item("Test", "", 1, 10, {ItemProperties(UF::All, 1, 0, 0, 0), ItemProperties(UF::FourStoke, 0, 2, 0, 0)});
    EXPECT_EQ(item.getAllPropertiesLabel(unit),
              " +<b>1%</b> <i>max Force</i> \n\n"
              " " + kOrange + "4 Stoke engine:</b></color>\n +<b>2%</b> <i>max Speed</i> \n\n");
    // An item without properties, such as the placeholder, has an empty text.
    EXPECT_EQ(ItemInformationSO().getAllPropertiesLabel(unit), "");
}

// The four results, 3, 4, 6 and 1, all differ, so a getter that took another kind's constant or
// factor would be noticed. The price factor of 10 must have no influence.
TEST(ItemsBonus, GettersMultiplyTheirOwnFactor) {
    const auto constants = Constants(10, 2, 0.5f, 3, 4);
    const ItemProperties property(UF::All, 1.5f, 8, 2, 0.25f);
    EXPECT_FLOAT_EQ(property.getBonusForce(constants), 3.f);
    EXPECT_FLOAT_EQ(property.getBonusMaxSpeed(constants), 4.f);
    EXPECT_FLOAT_EQ(property.getBonusOverflowDuration(constants), 6.f);
    EXPECT_FLOAT_EQ(property.getBonusCluthSentivity(constants), 1.f);
}

// The forms without an argument read the shared scale factors by path.
class ItemsSharedConstants : public test::ContentFixture {
protected:
    // The asset goes to the path that the calls without an argument read, so it has to be put
    // there before the first of them.
    void PutConstants(UnifiedConstantSO constants) {
        Resources::Put(UnifiedConstantSO::kPath, std::make_shared<UnifiedConstantSO>(constants));
    }
};

TEST_F(ItemsSharedConstants, BonusPriceAndTextUseTheSharedAsset) {
    // The bonus factors are those of the test above, so the calls without an argument must reach
    // the same results as the calls that are handed the factors. The price factor differs, to
    // check truncation as well.
    PutConstants(Constants(0.999f, 2, 0.5f, 3, 4));
    const ItemProperties property(UF::All, 1.5f, 8, 2, 0.25f);
    EXPECT_FLOAT_EQ(property.getBonusForce(), 3.f);
    EXPECT_FLOAT_EQ(property.getBonusMaxSpeed(), 4.f);
    EXPECT_FLOAT_EQ(property.getBonusOverflowDuration(), 6.f);
    EXPECT_FLOAT_EQ(property.getBonusCluthSentivity(), 1.f);

    ItemInformationSO item("Test", "", 1, 3, {property});
    EXPECT_EQ(item.getItemPrice(), 2);  // 2.997 truncated toward zero
    // VirtualPrice repeats the price worked out by the call before it and converts nothing itself.
    EXPECT_EQ(item.VirtualPrice(), 2);
    EXPECT_EQ(item.getAllPropertiesLabel(),
              " +<b>3%</b> <i>max Force</i> \n +<b>4%</b> <i>max Speed</i> \n +<b>6%</b> <i>overflow</i> \n"
              " +<b>1%</b> <i>cluth sentivity</i>\n");
    // The property is of kind All and its clutch bonus comes to 1 %, so it counts on this engine.
    EXPECT_TRUE(item.isItemBonusCluthSentivity(kSport));
}

// A missing asset must not stop the game. The price is absent, the bonuses fall to 0, and the item
// can still be described.
TEST_F(ItemsSharedConstants, WithoutTheAssetThereIsNoPriceAndNoBonus) {
    LogCapture log;
    ItemInformationSO item("Test", "", 1, 300, {ItemProperties(UF::All, 5, 5, 5, 5)});
    EXPECT_FALSE(item.getItemPrice().has_value());
    // The failed price call leaves the stored price at its starting value of 0.
    EXPECT_EQ(item.VirtualPrice(), 0);
    EXPECT_EQ(item.itemProperties()[0].getBonusForce(), 0.f);
    // The bonus checks look at the percentage after the factor, which is 0 here, so an item with a
    // constant of 5 still counts as having no bonus.
    EXPECT_FALSE(item.isItemBonusForce(kSport));
    // The text decides by the constant and not by the percentage, so each line is still printed,
    // with 0 % in it.
    EXPECT_EQ(item.getAllPropertiesLabel(),
              " +<b>0%</b> <i>max Force</i> \n +<b>0%</b> <i>max Speed</i> \n +<b>0%</b> <i>overflow</i> \n"
              " +<b>0%</b> <i>cluth sentivity</i>\n");
    // Several calls above needed the factors and each found them missing, yet the log holds a
    // single error.
    EXPECT_EQ(log.errorCount(), 1);  // the loader reports the missing asset once
}

// 12.5 x 0.999 = 12.4875 loses its fraction and becomes 12. The stored price follows the latest
// call, so it changes from 125 to 12 with the factors.
TEST(ItemsBonus, PriceIsWholeCoinsOfTheBikePriceFactor) {
    ItemInformationSO item("Test", "", 1, 12.5f, {});
    EXPECT_EQ(item.getItemPrice(Constants(10, 1, 1, 1, 1)), 125);
    EXPECT_EQ(item.VirtualPrice(), 125);
    EXPECT_EQ(item.getItemPrice(Constants(0.999f, 1, 1, 1, 1)), 12);
    EXPECT_EQ(item.VirtualPrice(), 12);
}

TEST(ItemsBonus, AnItemHasABonusOnlyWhereAnApplyingPropertyRaisesIt) {
    const auto unit = Constants(1, 1, 1, 1, 1);
    // The item has one bonus, force, and one condition, FI. The three checks below keep the engine
    // and the bonus kind apart: the right engine with the wrong kind fails just as the wrong
    // engine does.
    const ItemInformationSO fiForce("Fi", "", 1, 1, {ItemProperties(UF::Fi, 2, 0, 0, 0)});
    EXPECT_TRUE(fiForce.isItemBonusForce(kSport, unit));
    EXPECT_FALSE(fiForce.isItemBonusForce(kScooter, unit));
    EXPECT_FALSE(fiForce.isItemBonusMaxSpeed(kSport, unit));

    // A bonus on an engine the property does not apply to does not count, even when another
    // property of the item applies.
    const ItemInformationSO mixed("Mixed", "", 1, 1,
                                  {ItemProperties(UF::All, 0, 3, 0, 0), ItemProperties(UF::TwoStore, 4, 0, 0, 0)});
    EXPECT_TRUE(mixed.isItemBonusMaxSpeed(kSport, unit));
    // On the sport engine the general property applies but gives speed, and the force belongs to
    // the two-stroke property. Looking at the two conditions separately would wrongly answer yes.
    EXPECT_FALSE(mixed.isItemBonusForce(kSport, unit));
    EXPECT_TRUE(mixed.isItemBonusForce(kScooter, unit));

    // The test is on the percent, so a zero factor switches a bonus kind off.
    const ItemInformationSO all("All", "", 1, 1, {ItemProperties(UF::All, 1, 1, 1, 1)});
    // The over-rev factor is 0, so that one kind disappears while the other three bonuses of the
    // same item still count.
    const auto noOverflow = Constants(1, 1, 1, 0, 1);
    EXPECT_TRUE(all.isItemBonusForce(kScooter, noOverflow));
    EXPECT_TRUE(all.isItemBonusMaxSpeed(kScooter, noOverflow));
    EXPECT_FALSE(all.isItemBonusOverflowDuration(kScooter, noOverflow));
    EXPECT_TRUE(all.isItemBonusCluthSentivity(kScooter, noOverflow));
}

// --- the library -------------------------------------------------------------------

class ItemsLibrary : public ItemsSharedConstants {
protected:
    void SetUp() override {
        ItemsSharedConstants::SetUp();
        // With bonus factors of 1 a constant reads directly as a percentage, and the price factor
        // of 10 turns an item constant of 100 into 1000 coins.
        PutConstants(Constants(10, 1, 1, 1, 1));
    }
    LogCapture quiet_;  // the unfiltered list logs every position
    // Quality and price are the same for each item, so the library tests can differ in name and
    // properties alone.
    static std::shared_ptr<ItemInformationSO> Item(std::string name, std::vector<ItemProperties> properties = {}) {
        return std::make_shared<ItemInformationSO>(std::move(name), "", 1, 100, std::move(properties));
    }
};

// An index outside the list never gives null, so a slot that names an item no longer in the
// library acts like an empty one. The indices cover the first position past the end, a distant one
// and a negative one.
TEST_F(ItemsLibrary, LookupOutsideTheLibraryGivesAFreshBlankItem) {
    ShopLibrarySO library;
    library.itemLists = {Item("placeholder"), Item("one")};
    EXPECT_EQ(library.getItemInf(1), library.itemLists[1]);
    for (int index : {2, 99, -1}) {
        auto blank = library.getItemInf(index);
        ASSERT_TRUE(blank) << index;
        EXPECT_EQ(blank->itemName, "");
        EXPECT_TRUE(blank->itemProperties().empty());
        EXPECT_EQ(blank->ConstantPrice(), 0.f);
        // The blank item has the constant 0, and since the shared factors are present its price is
        // a real 0 and not an absent value.
        EXPECT_EQ(blank->getItemPrice(), 0);
    }
    // Two calls give two separate objects, so a change to one blank item cannot show up in
    // another.
    EXPECT_NE(library.getItemInf(5), library.getItemInf(5));
}

// Building the list also writes each item's library position into the item. That number is what an
// equipment slot stores, so it must be the place in the library, starting at 1 because the
// placeholder holds 0.
TEST_F(ItemsLibrary, UnfilteredListSkipsThePlaceholderAndNumbersEveryItem) {
    ShopLibrarySO library;
    for (int i = 0; i < 10; ++i) library.itemLists.push_back(Item("item " + std::to_string(i)));
    library.itemLists[4]->SetPointerIndex(77);  // stale value from elsewhere is overwritten
    // This inner capture receives the lines of the call below, so its count does not include
    // anything logged earlier in the test.
    LogCapture log;
    const auto items = library.getAllItemList();
    EXPECT_EQ(Pointers(items), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(items.front(), library.itemLists[1]);
    ASSERT_EQ(log.lines().size(), 9u);
    EXPECT_EQ(log.lines()[0].text, "1");
    EXPECT_EQ(log.lines()[8].text, "9");
}

// The sport engine gets the FI and the four-stroke force parts, at 1 and 3, while the scooter gets
// the carburettor part at 5. No call to the unfiltered list comes first, so the filtered lists
// must number their items themselves.
TEST_F(ItemsLibrary, FilteredListsKeepLibraryOrderAndTheEnginesBonuses) {
    ShopLibrarySO library;
    library.itemLists = {
        Item("placeholder", {ItemProperties(UF::All, 9, 9, 9, 9)}),  // never listed
        Item("fi force", {ItemProperties(UF::Fi, 2, 0, 0, 0)}),
        Item("all speed", {ItemProperties(UF::All, 0, 3, 0, 0)}),
        Item("4T force and overflow", {ItemProperties(UF::FourStoke, 4, 0, 5, 0)}),
        Item("auto clutch", {ItemProperties(UF::AutomaticTranmission, 0, 0, 0, 5)}),
        Item("carb force", {ItemProperties(UF::Carburetor, 3, 0, 0, 0)}),
    };
    EXPECT_EQ(Pointers(library.getForceItemList(kSport)), (std::vector<int>{1, 3}));
    EXPECT_EQ(Pointers(library.getForceItemList(kScooter)), (std::vector<int>{5}));
    EXPECT_EQ(Pointers(library.getMaxspeedItemList(kScooter)), (std::vector<int>{2}));
    // The same part stands in two lists for the sport engine, because it raises both force and
    // over-rev.
    EXPECT_EQ(Pointers(library.getOverflowDurtationItemList(kSport)), (std::vector<int>{3}));
    EXPECT_TRUE(library.getOverflowDurtationItemList(kScooter).empty());
    EXPECT_EQ(Pointers(library.getCluthSentivityItemList(kScooter)), (std::vector<int>{4}));
    EXPECT_TRUE(library.getCluthSentivityItemList(kSport).empty());
}

TEST_F(ItemsLibrary, AnEntryWhoseAssetFailedToLoadIsSkippedAndLooksBlank) {
    ShopLibrarySO library;
    // The null stands between two good entries, so both the skipping and the numbering after the
    // gap are tested.
    library.itemLists = {Item("placeholder"), nullptr, Item("two", {ItemProperties(UF::All, 1, 0, 0, 0)})};
    // The item after the gap keeps position 2 and does not move down to 1. Otherwise one asset
    // that fails to load would change the meaning of the slots already filled.
    EXPECT_EQ(Pointers(library.getAllItemList()), (std::vector<int>{2}));
    EXPECT_EQ(Pointers(library.getForceItemList(kSport)), (std::vector<int>{2}));
    // A lookup at the gap gives a blank item just as an index outside the list does, so callers
    // need no null check.
    ASSERT_TRUE(library.getItemInf(1));
    EXPECT_EQ(library.getItemInf(1)->itemName, "");
}

TEST_F(ItemsLibrary, LoadsItemsByTheirResourcePaths) {
    // A record may leave fields out: this one has just a type and a name and still loads as an
    // item.
    WriteResource("Item Shop/Items/Empty", R"({"$type":"ItemInformationSO","itemName":"Empty"})");
    WriteResource("Item Shop/Items/Piston", R"({"$type":"ItemInformationSO","itemName":"Piston","itemIcon":"Icons/Piston",
        "_qualityLevel":2,"constantPrice":300,"_itemProperties":[{"_propertiesUsingFor":5,"_bonusForceConstant":4}]})");
    // The library file holds paths and not the items themselves. Loading the library loads them
    // too, in the order written, and that order gives their positions.
    WriteResource(ShopLibrarySO::kPath,
                  R"({"$type":"ShopLibrarySO","itemLists":["Item Shop/Items/Empty","Item Shop/Items/Piston"]})");
    auto library = ShopLibrarySO::getLocalFile();
    ASSERT_TRUE(library);
    ASSERT_EQ(library->itemLists.size(), 2u);
    auto piston = library->getItemInf(1);
    EXPECT_EQ(piston->itemName, "Piston");
    EXPECT_EQ(piston->itemIcon, "Icons/Piston");
    EXPECT_EQ(piston->qualityLevel(), 2);
    // The stored constant of 300 is multiplied by the price factor of 10 from SetUp.
    EXPECT_EQ(piston->getItemPrice(), 3000);
    ASSERT_EQ(piston->itemProperties().size(), 1u);
    // Kinds are stored as numbers, and 5 reads as Fi. Renumbering the kinds would therefore change
    // what existing item files mean.
    EXPECT_EQ(piston->itemProperties()[0].propertiesUsingFor(), UF::Fi);
    EXPECT_EQ(piston->itemProperties()[0].bonusForceConstant(), 4.f);
    // Loading the path again gives the same object, so the position written into an item is seen
    // by whoever else holds it.
    EXPECT_EQ(piston, Resources::Load<ItemInformationSO>("Item Shop/Items/Piston"));  // one shared asset
}

// --- the shipped items ---------------------------------------------------------------

class ItemsShippedContent : public ::testing::Test {
protected:
    void SetUp() override {
        SetContentFolder({});  // the game's own content folder
        // Assets put or loaded by earlier tests would otherwise be returned in place of the
        // shipped ones.
        Resources::Clear();
        // This capture covers the two loads alone. It ends with SetUp, so its error count is saved
        // in loadErrors for the test to check.
        LogCapture log;
        library = ShopLibrarySO::getLocalFile();
        constants = UnifiedConstantSO::GetLocalFile();
        loadErrors = log.errorCount();
    }
    void TearDown() override { Resources::Clear(); }

    LogCapture quiet_;  // the unfiltered list logs every position
    std::shared_ptr<ShopLibrarySO> library;
    std::shared_ptr<UnifiedConstantSO> constants;
    int loadErrors = 0;
};

TEST_F(ItemsShippedContent, PlaceholderThenAtLeastTwentyLoadedItems) {
    // SetUp does not check the loads itself, so each test of this fixture has to stop here when
    // the library is missing.
    ASSERT_TRUE(library);
    ASSERT_TRUE(constants);
    EXPECT_EQ(loadErrors, 0);
    // That is the placeholder and at least twenty real items.
    ASSERT_GE(library->itemLists.size(), 21u);
    // An item that failed to load would be a null entry. The lists skip those silently, so they
    // have to be looked for here.
    for (const auto& item : library->itemLists) ASSERT_TRUE(item);

    const auto& placeholder = *library->itemLists[0];
    EXPECT_FALSE(placeholder.itemIcon.empty());  // what an empty slot shows
    EXPECT_TRUE(placeholder.itemProperties().empty());
    EXPECT_EQ(placeholder.ConstantPrice(), 0.f);
    EXPECT_EQ(placeholder.qualityLevel(), 0);

    std::set<std::string> names;
    const auto items = library->getAllItemList();
    // With no null entries, the list is shorter than the library by the placeholder alone.
    ASSERT_EQ(items.size(), library->itemLists.size() - 1);
    for (size_t i = 0; i < items.size(); ++i) {
        const auto& item = *items[i];
        SCOPED_TRACE(item.itemName);
        EXPECT_EQ(item.pointerIndex(), int(i + 1));
        EXPECT_FALSE(item.itemIcon.empty());
        // The insert reports false when the name is already in the set, which catches the second
        // of two equal names.
        EXPECT_TRUE(names.insert(item.itemName).second) << "duplicate name";
        EXPECT_GE(item.qualityLevel(), 1);
        EXPECT_LE(item.qualityLevel(), 5);
        EXPECT_FALSE(item.itemProperties().empty());
        EXPECT_FALSE(item.getAllPropertiesLabel().empty());
    }
}

TEST_F(ItemsShippedContent, EveryPartAndEveryBrandIsOnSale) {
    ASSERT_TRUE(library);
    // The item records name neither part nor brand; the names and pictures carry them.
    const std::pair<ItemType, std::string> parts[] = {
        {ItemType::Piston, "Piston"}, {ItemType::Crankshaft, "Crankshaft"}, {ItemType::ECU, "ECU"},
        {ItemType::FuelIntake, "Fuel Intake"}, {ItemType::Cluth, "Clutch"},
    };
    const auto items = library->getAllItemList();
    for (const auto& [part, icon] : parts) {
        // One item with the part's picture is enough. The comparison is on the complete icon path,
        // so moving the icon folder would break it for each part.
        const bool found = std::any_of(items.begin(), items.end(), [&](const auto& item) {
            return item->itemIcon == "Item Shop/Icons/" + icon;
        });
        EXPECT_TRUE(found) << int(part) << " " << icon;
    }
    // Brand 0 is NONE, labelled STANDARD, and is left out because it is no maker.
    for (int b = 1; b <= 5; ++b) {
        const std::string brand = BrandLabel::GetBrandLabel(static_cast<ItemBrand>(b));
        // Searching backwards from position 0 can match only at the start of the name, so this is
        // a prefix test. The added space keeps a brand from matching the beginning of a longer
        // word.
        const bool found = std::any_of(items.begin(), items.end(),
                                       [&](const auto& item) { return item->itemName.rfind(brand + " ", 0) == 0; });
        EXPECT_TRUE(found) << brand;
    }
}

TEST_F(ItemsShippedContent, BonusesAndPricesKeepTheEconomyInShape) {
    ASSERT_TRUE(library);
    ASSERT_TRUE(constants);
    const EngineProperties engines[] = {kScooter, kSport, kSohcCarbManual, kSohcFiAuto, kTwoStrokeManual};
    // The lowest price starts far above the expected range and the highest at 0, so the first item
    // replaces both.
    int cheapest = 1 << 30, dearest = 0;
    for (const auto& item : library->getAllItemList()) {
        SCOPED_TRACE(item->itemName);
        const int price = item->getItemPrice(*constants);
        cheapest = std::min(cheapest, price);
        dearest = std::max(dearest, price);
        for (const auto& engine : engines) {
            // The sums start again for each item and engine: the limits hold for one item on one
            // engine, not for a full set of slots.
            float total[4] = {};
            for (const auto& p : item->itemProperties()) {
                // Properties for other engines are left out before adding, so two properties that
                // never apply together cannot push a total over the limit.
                if (!p.canUsing(engine)) continue;
                total[0] += p.getBonusForce(*constants);
                total[1] += p.getBonusMaxSpeed(*constants);
                total[2] += p.getBonusOverflowDuration(*constants);
                total[3] += p.getBonusCluthSentivity(*constants);
            }
            for (float percent : total) {
                EXPECT_GE(percent, 0.f);
                EXPECT_LE(percent, 15.f);
                // A total of 0 means that the item does not help in this way, which is allowed. A
                // bonus that exists has to reach 2 %, so that the player can notice it.
                if (percent > 0.f) {
                    EXPECT_GE(percent, 2.f);
                }
            }
        }
    }
    // A first part after a couple of race wins; the best ones cost about a mid-range bike.
    EXPECT_LE(cheapest, 5000);
    EXPECT_GE(dearest, 40000);
    EXPECT_LE(dearest, 90000);
}

TEST_F(ItemsShippedContent, EveryShopTabHasPartsForEachKindOfBike) {
    ASSERT_TRUE(library);
    for (const auto& engine : {kScooter, kSport, kSohcCarbManual, kSohcFiAuto, kTwoStrokeManual}) {
        // The four kinds become the four digits of one number, which identifies the engine in a
        // failure message. Each kind is below 10, so the digits do not run into each other.
        SCOPED_TRACE(int(engine.engineType()) * 1000 + int(engine.tranmissionType()) * 100 +
                     int(engine.injectionType()) * 10 + int(engine.camshaftType()));
        // The four lists stand for the four shop tabs, and none may be empty for these engines, or
        // the player would open a tab with nothing to buy.
        EXPECT_FALSE(library->getForceItemList(engine).empty());
        EXPECT_FALSE(library->getMaxspeedItemList(engine).empty());
        EXPECT_FALSE(library->getOverflowDurtationItemList(engine).empty());
        EXPECT_FALSE(library->getCluthSentivityItemList(engine).empty());
    }
    // Parts for one kind of engine only are not offered to the other kind.
    const auto scooterForce = library->getForceItemList(kScooter);
    const auto sportForce = library->getForceItemList(kSport);
    // The size without the placeholder is what an unfiltered list would have. Each engine must see
    // fewer parts than that.
    EXPECT_LT(scooterForce.size(), library->itemLists.size() - 1);
    EXPECT_LT(sportForce.size(), library->itemLists.size() - 1);
    // Both lists could be short and still be the same, so the positions are compared as well.
    EXPECT_NE(Pointers(scooterForce), Pointers(sportForce));
}

}  // namespace
}  // namespace rl
