#pragma once
// Who waits in a public room. The record travels as the room's name, its JSON text, so the
// lobby can show the creator's nation, name and bike without any room property.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rl {

struct RoomItem {
    int32_t Nt = 0;             // nation index of the creator
    std::string Na = "NULL";    // player name of the creator
    int32_t xeInd = 0;          // catalogue index of the creator's chosen bike
    std::string XeNa = "NULL";  // never filled; readers take the name from the catalogue

    // {"Nt":..,"Na":..,"xeInd":..,"XeNa":..} without white space: the public room name.
    std::string ToJson() const;
    // A default record overwritten by the keys the text holds; none when it is no JSON object.
    static std::optional<RoomItem> FromJson(std::string_view text);

    bool operator==(const RoomItem&) const = default;

    template <class V>
    void Fields(V& v) {
        v("Nt", Nt);
        v("Na", Na);
        v("xeInd", xeInd);
        v("XeNa", XeNa);
    }
};

}  // namespace rl
