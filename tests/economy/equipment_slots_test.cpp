// A bike's item slots: the single slot list, slot writes, duplicate removal and copies that
// share nothing with their source.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "economy/XeEquipmentItems.h"

namespace rl {
namespace {

using Slots = std::vector<int32_t>;

TEST(EquipmentSlots, NewRecordHasFiveEmptySlotsInOneList) {
    const XeEquipmentItems items;
    EXPECT_EQ(items.length(), 5);
    EXPECT_EQ(items.virtualPointerIndexLists(), (Slots{0, 0, 0, 0, 0}));
    // Both getters must return the same object, not merely equal lists, so a slot can never differ
    // between the two views.
    EXPECT_EQ(&items.virtualPointerIndexLists(), &items.pointerIndexList());
}

TEST(EquipmentSlots, SetPointerAtSlot) {
    XeEquipmentItems items;
    // The item comes first and the slot second. Both are ints, so swapped arguments compile.
    items.setPointerAtSlot(4, 0);
    items.setPointerAtSlot(8, 4);
    items.setPointerAtSlot(4, 2);  // the same item may stand in two slots
    EXPECT_EQ(items.virtualPointerIndexLists(), (Slots{4, 0, 4, 0, 8}));
    EXPECT_EQ(&items.virtualPointerIndexLists(), &items.pointerIndexList());
    // Writing 0 empties a slot, as 0 is the placeholder item.
    items.setPointerAtSlot(0, 4);
    EXPECT_EQ(items.getPointerAtSlot(4), 0);

    // A write outside slots 0 to 4 is ignored and a read there gives 0, so a bad index neither
    // fails nor changes the list.
    for (const int slot : {-1, 5, 100}) {
        items.setPointerAtSlot(9, slot);
        EXPECT_EQ(items.getPointerAtSlot(slot), 0) << slot;
    }
    EXPECT_EQ(items.virtualPointerIndexLists(), (Slots{4, 0, 4, 0, 0}));
}

TEST(EquipmentSlots, RemoveSameKeepsFirstOccurrences) {
    const std::pair<Slots, Slots> cases[] = {
        {{3, 7, 3, 0, 7}, {3, 7, 0, 0, 0}}, {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}, {{1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}},
        {{5, 5, 5, 5, 5}, {5, 0, 0, 0, 0}}, {{0, 4, 0, 4, 0}, {0, 4, 0, 0, 0}}, {{2, 6, 6, 2, 9}, {2, 6, 0, 0, 9}},
    };
    for (const auto& [slots, expected] : cases) {
        XeEquipmentItems items = XeEquipmentItems::FromPointerIndexList(slots);
        // Later repeats become 0 where they stand and nothing moves up: 3, 7, 3, 0, 7 turns into
        // 3, 7, 0, 0, 0. Zeros are empty slots and do not count as repeats.
        items.RemoveSame();
        EXPECT_EQ(items.virtualPointerIndexLists(), expected);
    }
}

TEST(EquipmentSlots, CopiesAreIndependent) {
    XeEquipmentItems original = XeEquipmentItems::FromPointerIndexList({3, 7, 3, 0, 7});

    XeEquipmentItems copy(original);
    // Different addresses for the two records and one address within the copy show that the copy
    // has a single list of its own.
    EXPECT_NE(&copy.virtualPointerIndexLists(), &original.virtualPointerIndexLists());
    EXPECT_EQ(&copy.virtualPointerIndexLists(), &copy.pointerIndexList());
    copy.RemoveSame();
    EXPECT_EQ(copy.virtualPointerIndexLists(), (Slots{3, 7, 0, 0, 0}));
    EXPECT_EQ(original.virtualPointerIndexLists(), (Slots{3, 7, 3, 0, 7}));
    // Independence is checked in this direction too: a later write to the source must not reach
    // the copy.
    original.setPointerAtSlot(1, 0);
    EXPECT_EQ(copy.getPointerAtSlot(0), 3);

    XeEquipmentItems assigned;
    assigned = original;
    assigned.setPointerAtSlot(5, 4);
    EXPECT_EQ(original.getPointerAtSlot(4), 7);
    EXPECT_EQ(assigned.virtualPointerIndexLists(), (Slots{1, 7, 3, 0, 5}));

    // Moving copies as well, so the source stays a usable record.
    XeEquipmentItems moved(std::move(assigned));
    EXPECT_EQ(moved.virtualPointerIndexLists(), (Slots{1, 7, 3, 0, 5}));
    // Reading the moved-from record is intended here.
    EXPECT_EQ(assigned.length(), 5);
}

// Short lists are filled with empty slots and long ones lose their tail, so code that walks five
// slots can rely on any list read in.
TEST(EquipmentSlots, ReadListsAreMadeFiveSlotsLong) {
    EXPECT_EQ(XeEquipmentItems::FromPointerIndexList({1, 2}).virtualPointerIndexLists(), (Slots{1, 2, 0, 0, 0}));
    EXPECT_EQ(XeEquipmentItems::FromPointerIndexList({1, 2, 3, 4, 5, 6, 7}).virtualPointerIndexLists(),
              (Slots{1, 2, 3, 4, 5}));
    EXPECT_EQ(XeEquipmentItems::FromPointerIndexList({}).length(), 5);
}

}  // namespace
}  // namespace rl
