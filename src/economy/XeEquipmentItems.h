#pragma once
// The five item slots of one bike: each holds an item's pointer index in the item library,
// 0 for an empty slot. Any item may go in any slot, the same item in several.
//
// The record has a single slot list: _PointerIndexLists and virtualPointerIndexLists are
// always the same list (the saved file holds it once and refers to it twice). Copies get a
// list of their own.
#include <cstdint>
#include <memory>
#include <vector>

namespace rl {

class XeEquipmentItems {
public:
    static constexpr int kSlotCount = 5;

    // Five empty slots.
    XeEquipmentItems();
    // Five slots copied, in order, from refEquipment's list; the copy shares nothing with it.
    XeEquipmentItems(const XeEquipmentItems& refEquipment);
    XeEquipmentItems& operator=(const XeEquipmentItems& refEquipment);
    // (The copy made from an opponent's snapshot comes with online play; it can use the
    // factory below with the snapshot's slots.)

    // A record holding the given slots, as read from a file or a snapshot. The list is made
    // five slots long: missing slots are empty, extra ones are dropped.
    static XeEquipmentItems FromPointerIndexList(std::vector<int32_t> pointerIndexLists);

    // The slot list, the public face of the record (snapshots carry it, copies read it).
    const std::vector<int32_t>& virtualPointerIndexLists() const { return *_PointerIndexLists; }
    // The same list, for the save file.
    const std::vector<int32_t>& pointerIndexList() const { return *_PointerIndexLists; }

    // slot := pointer. A slot outside 0..4 is ignored.
    void setPointerAtSlot(int32_t pointer, int slot);
    // The pointer index in a slot; 0 (empty) for a slot outside 0..4.
    int32_t getPointerAtSlot(int slot) const;
    int length() const { return static_cast<int>(_PointerIndexLists->size()); }

    // Empties every slot that repeats an item of an earlier slot, so an item counts once when
    // a copy is used for engine tuning. Never applied to a bike's own slots.
    void RemoveSame();

    bool operator==(const XeEquipmentItems& other) const { return pointerIndexList() == other.pointerIndexList(); }

private:
    explicit XeEquipmentItems(std::vector<int32_t> slots);

    // Never null.
    std::shared_ptr<std::vector<int32_t>> _PointerIndexLists;
};

}  // namespace rl
