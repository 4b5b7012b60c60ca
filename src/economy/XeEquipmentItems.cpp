/*
 * Keeps one bike's slots in a heap-allocated list that is always allocated and always kSlotCount
 * long. Every constructor ends in the one taking a vector, which enforces that length, and copying
 * duplicates the numbers instead of sharing the pointer.
 */
#include "economy/XeEquipmentItems.h"

#include <algorithm>
#include <utility>

namespace rl {

XeEquipmentItems::XeEquipmentItems() : XeEquipmentItems(std::vector<int32_t>(kSlotCount, 0)) {}

XeEquipmentItems::XeEquipmentItems(std::vector<int32_t> slots)
    : _PointerIndexLists(std::make_shared<std::vector<int32_t>>(std::move(slots))) {
    // For example, {7, 2} becomes {7, 2, 0, 0, 0}.
    _PointerIndexLists->resize(kSlotCount, 0);
}

XeEquipmentItems::XeEquipmentItems(const XeEquipmentItems& refEquipment)
    : XeEquipmentItems(refEquipment.virtualPointerIndexLists()) {}

XeEquipmentItems& XeEquipmentItems::operator=(const XeEquipmentItems& refEquipment) {
    // Overwrites the numbers inside the existing list, so references obtained earlier from
    // virtualPointerIndexLists() stay valid.
    if (this != &refEquipment) *_PointerIndexLists = refEquipment.virtualPointerIndexLists();
    return *this;
}

XeEquipmentItems XeEquipmentItems::FromPointerIndexList(std::vector<int32_t> pointerIndexLists) {
    return XeEquipmentItems(std::move(pointerIndexLists));
}

void XeEquipmentItems::setPointerAtSlot(int32_t pointer, int slot) {
    if (slot < 0 || slot >= length()) return;
    (*_PointerIndexLists)[static_cast<std::size_t>(slot)] = pointer;
}

int32_t XeEquipmentItems::getPointerAtSlot(int slot) const {
    if (slot < 0 || slot >= length()) return 0;
    return (*_PointerIndexLists)[static_cast<std::size_t>(slot)];
}

// The first occurrence stays: {3, 0, 3, 5, 3} becomes {3, 0, 0, 5, 0}. Repeated zeros are matched
// too, but rewriting them to 0 changes nothing.
void XeEquipmentItems::RemoveSame() {
    auto& slots = *_PointerIndexLists;
    for (std::size_t i = 1; i < slots.size(); ++i) {
        if (std::find(slots.begin(), slots.begin() + static_cast<std::ptrdiff_t>(i), slots[i]) !=
            slots.begin() + static_cast<std::ptrdiff_t>(i)) {
            slots[i] = 0;
        }
    }
}

}  // namespace rl
