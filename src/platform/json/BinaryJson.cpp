/*
 * Encode walks a JSON tree depth first and appends it to a byte vector; Decode runs a Reader over
 * such bytes and rebuilds the tree by the same recursion. The two must agree byte for byte on the
 * layout, so a change to one needs the same change in the other. For example {"a":true} becomes 11
 * bytes: kind 8, count 1 in four bytes, key length 1 in four, the letter, and kind 2.
 */
#include "platform/json/BinaryJson.h"

#include <cstring>
#include <string>

namespace rl::binary_json {
namespace {

// One byte of kind, then the kind's payload; counts and lengths are 32-bit, numbers 64-bit,
// all little-endian as the machine holds them (a cache is never moved between machines).
enum Kind : std::uint8_t { kNull, kFalse, kTrue, kInteger, kUnsigned, kFloat, kString, kArray, kObject };

// Bounds the recursion on nested lists and objects. The root is at depth 0, so a value at depth
// 256 is still read and one at 257 fails the decode.
constexpr int kMaxDepth = 256;

template <class T>
void Put(std::vector<std::uint8_t>& out, T value) {
    // The old size is kept as an index because resize may move the buffer. The copy goes through
    // memcpy since the position after a kind byte or a text need not be aligned for T.
    const auto at = out.size();
    out.resize(at + sizeof value);
    std::memcpy(out.data() + at, &value, sizeof value);
}

void PutText(std::vector<std::uint8_t>& out, const std::string& text) {
    Put(out, std::uint32_t(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

class Reader {
public:
    explicit Reader(std::string_view bytes) : in_(bytes) {}

    bool done() const { return in_.done(); }

    // Reads one kind byte and then its payload, calling itself through Array and Object. On false,
    // out may hold a partly built tree, which Decode throws away.
    bool Value(Json& out, int depth) {
        std::uint8_t kind = 0;
        if (depth > kMaxDepth || !in_.Get(kind)) return false;
        switch (kind) {
            case kNull: out = nullptr; return true;
            case kFalse: out = false; return true;
            case kTrue: out = true; return true;
            case kInteger: return Number<std::int64_t>(out);
            case kUnsigned: return Number<std::uint64_t>(out);
            case kFloat: return Number<double>(out);
            case kString: {
                std::string text;
                if (!Text(text)) return false;
                out = std::move(text);
                return true;
            }
            case kArray: return Array(out, depth);
            case kObject: return Object(out, depth);
            default: return false;
        }
    }

private:
    template <class T>
    bool Number(Json& out) {
        // T also selects the kind of number the Json stores, so an unsigned value comes back
        // unsigned and a float stays a float.
        T value{};
        if (!in_.Get(value)) return false;
        out = value;
        return true;
    }

    bool Text(std::string& text) {
        std::string_view bytes;
        if (!in_.Bytes(bytes)) return false;
        text.assign(bytes);
        return true;
    }

    // A count can claim no more entries than there are bytes left (each takes one or more).
    bool Count(std::uint32_t& count) { return in_.Get(count) && count <= in_.left(); }

    bool Array(Json& out, int depth) {
        std::uint32_t count = 0;
        if (!Count(count)) return false;
        out = Json::array();
        auto& items = out.get_ref<Json::array_t&>();
        // Count has already held the number to the bytes left, so a damaged count of a million
        // with 20 bytes remaining fails before anything is allocated.
        items.resize(count);
        for (Json& item : items)
            if (!Value(item, depth + 1)) return false;
        return true;
    }

    bool Object(Json& out, int depth) {
        std::uint32_t count = 0;
        if (!Count(count)) return false;
        out = Json::object();
        // The keys were unique when written: appended in order, without the map's search.
        auto& members = static_cast<Json::object_t::Container&>(out.get_ref<Json::object_t&>());
        members.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            // A key is a bare length and text, with no kind byte in front; only the value after it
            // has one.
            std::string key;
            if (!Text(key)) return false;
            // The reference stays valid while the value is filled, because the recursion adds to
            // the value's own children and not to this list.
            Json& value = members.emplace_back(std::move(key), nullptr).second;
            if (!Value(value, depth + 1)) return false;
        }
        return true;
    }

    ByteReader in_;
};

}  // namespace

bool Encode(const Json& value, std::vector<std::uint8_t>& out) {
    switch (value.type()) {
        case Json::value_t::null: out.push_back(kNull); return true;
        case Json::value_t::boolean: out.push_back(value.get<bool>() ? kTrue : kFalse); return true;
        // Signed and unsigned numbers have separate kinds because neither 64-bit type covers the
        // other's range.
        case Json::value_t::number_integer:
            out.push_back(kInteger);
            Put(out, value.get<std::int64_t>());
            return true;
        case Json::value_t::number_unsigned:
            out.push_back(kUnsigned);
            Put(out, value.get<std::uint64_t>());
            return true;
        case Json::value_t::number_float:
            out.push_back(kFloat);
            Put(out, value.get<double>());
            return true;
        case Json::value_t::string:
            out.push_back(kString);
            PutText(out, value.get_ref<const std::string&>());
            return true;
        case Json::value_t::array:
            out.push_back(kArray);
            // The count goes ahead of the items so that the reader can size the list before
            // filling it.
            Put(out, std::uint32_t(value.size()));
            for (const Json& item : value)
                if (!Encode(item, out)) return false;
            return true;
        case Json::value_t::object:
            out.push_back(kObject);
            Put(out, std::uint32_t(value.size()));
            for (const auto& [key, item] : value.get_ref<const Json::object_t&>()) {
                PutText(out, key);
                if (!Encode(item, out)) return false;
            }
            return true;
        default: return false;  // binary and discarded values: never read from text
    }
}

std::optional<Json> Decode(std::string_view bytes) {
    Reader reader(bytes);
    Json value;
    // Bytes left over after the root value fail the decode just as missing ones do.
    if (!reader.Value(value, 0) || !reader.done()) return std::nullopt;
    return value;
}

}  // namespace rl::binary_json
