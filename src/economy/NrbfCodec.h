#pragma once
// The save files' byte format: one object graph in [MS-NRBF] records (member types always
// included), limited to the five classes the game saves. The writer lays the records out
// exactly as the game always has; the reader accepts only those records, classes and member
// names, stops at MessageEnd (older, longer saves leave bytes after it), never builds
// anything from a type name found in a file, and reports a damaged file instead of throwing.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rl::nrbf {

// The library every saved class names (record id 2 in every file).
inline constexpr std::string_view kLibraryName = "RevLine.Game, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

// Limits against hostile files; real saves are a few hundred bytes.
inline constexpr std::size_t kMaxTextBytes = 64 * 1024;
inline constexpr std::int32_t kMaxArrayLength = 1024;
inline constexpr int kMaxRecords = 64;

// ---- the saved classes ------------------------------------------------------------------

enum class MemberKind : std::uint8_t { Boolean, Int32, Text, Int32Array, Object };

struct MemberSchema {
    std::string_view name;
    MemberKind kind;
    std::string_view className;  // for Object members
};

struct ClassSchema {
    std::string_view name;
    std::span<const MemberSchema> members;
};

// One of "PlayerData", "ChosenBikeInformation", "XeEquipmentItems", "AbilityVarible",
// "RacerSkinInformation"; null for any other name.
const ClassSchema* FindClass(std::string_view name);

// ---- a decoded graph --------------------------------------------------------------------

struct Value {
    enum class Kind : std::uint8_t { Null, Boolean, Int32, Node };
    Kind kind = Kind::Null;
    std::int32_t number = 0;  // Boolean (0 or 1) and Int32
    int node = -1;            // Node: index into Graph::nodes

    static Value Null() { return {}; }
    static Value Bool(bool b) { return {Kind::Boolean, b ? 1 : 0, -1}; }
    static Value Int(std::int32_t v) { return {Kind::Int32, v, -1}; }
    static Value Ref(int index) { return {Kind::Node, 0, index}; }
};

struct Node {
    enum class Kind : std::uint8_t { Text, Int32Array, Object };
    Kind kind = Kind::Object;
    std::string text;                   // Text
    std::vector<std::int32_t> numbers;  // Int32Array
    std::string className;              // Object
    std::vector<Value> members;         // Object, in the class's member order
};

// Two members that hold the same node index are the same object in the file (one record,
// then a reference to it).
struct Graph {
    std::vector<Node> nodes;
    int root = 0;
};

// The records of a graph whose objects all follow the schemas above; empty when they do not.
std::vector<std::uint8_t> WriteGraph(const Graph& graph);

// Reads one graph. `rootClass` names the class the root must be (empty: any of the three
// root classes). On failure returns none and says why in `error`.
std::optional<Graph> ReadGraph(std::span<const std::uint8_t> bytes, std::string_view rootClass, std::string& error);

// ---- the three files ----------------------------------------------------------------------

// "/SystemSetting.Pistora".
struct ProfileRecord {
    std::optional<std::string> AuthValues;  // none: an absent text
    std::optional<std::string> PlayerName;
    bool nameIsAuthText = false;  // PlayerName is the very text of AuthValues (a new profile)
    std::int32_t NationIndex = 0;
    std::vector<std::int32_t> coinArray;   // 12 digits
    std::vector<std::int32_t> medalArray;  // 5 digits
    std::int32_t XeDangChon = 0;
};

// "/data_<index>". The two slot-list fields of XeEquipmentItems are one list.
struct BikeRecord {
    bool isPurchased = false;
    std::int32_t skinIndex = 0;
    std::vector<std::int32_t> pointerIndexLists;  // 5 slots
    std::int32_t forceStep = 0;
    std::int32_t maxspeedStep = 0;
    std::int32_t overflowDurationStep = 0;
    std::int32_t cluthSentivityStep = 0;
    std::int32_t notUsedAP = 0;
};

// "/noitamrofniniksrecar.nonFile".
struct RiderRecord {
    std::int32_t HelmetIndex = 0;
    std::int32_t HandIndex = 0;
    std::int32_t ShirtIndex = 0;
    std::int32_t PantIndex = 0;
    std::int32_t ShoesIndex = 0;
};

inline constexpr std::size_t kCoinDigits = 12;
inline constexpr std::size_t kMedalDigits = 5;
inline constexpr std::size_t kSlotCount = 5;

std::vector<std::uint8_t> WriteProfile(const ProfileRecord& record);
std::vector<std::uint8_t> WriteBike(const BikeRecord& record);
std::vector<std::uint8_t> WriteRider(const RiderRecord& record);

std::optional<ProfileRecord> ReadProfile(std::span<const std::uint8_t> bytes, std::string& error);
std::optional<BikeRecord> ReadBike(std::span<const std::uint8_t> bytes, std::string& error);
std::optional<RiderRecord> ReadRider(std::span<const std::uint8_t> bytes, std::string& error);

}  // namespace rl::nrbf
