/*
 * Turns a room record into JSON text and back; a room named 123456 parses as a number, not an
 * object, and gives no record.
 */
#include "online/RoomItem.h"

#include "platform/json/FieldIO.h"

namespace rl {

std::string RoomItem::ToJson() const { return rl::ToJson(*this); }

std::optional<RoomItem> RoomItem::FromJson(std::string_view text) {
    std::optional<Json> json = ParseJson(text, "room name");
    if (!json || !json->is_object()) return std::nullopt;
    RoomItem item;
    JsonReadContext context("room name");
    ReadJsonValue(*json, item, context, "");
    return item;
}

}  // namespace rl
