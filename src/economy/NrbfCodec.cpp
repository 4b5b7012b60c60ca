/*
 * Turns save records into bytes and back in two stages, with Graph, a list of nodes that refer to
 * each other by index, in between. To save, a typed record becomes a Graph, which GraphWriter
 * walks breadth-first from the root while handing out record ids. To load, GraphReader first
 * collects raw records by id, then resolves their references into nodes, and the typed functions
 * pick members out by position. The schema tables drive both directions, so a table, the member
 * list built for it and the indexes read from it must change together.
 */
#include "economy/NrbfCodec.h"

#include <algorithm>
#include <array>
#include <deque>
#include <map>

namespace rl::nrbf {
namespace {

// Record kinds (RecordTypeEnumeration) the save files use.
enum Record : std::uint8_t {
    kHeader = 0x00,
    kClassWithMembersAndTypes = 0x05,
    // This kind and the next two stand where a member's value goes. ReadRecords rejects them
    // between records, while ReadValue accepts them for members that are not primitive.
    kObjectString = 0x06,
    kMemberReference = 0x09,
    kObjectNull = 0x0A,
    kMessageEnd = 0x0B,
    kLibrary = 0x0C,
    kArraySinglePrimitive = 0x0F,
};

// BinaryTypeEnumeration and PrimitiveTypeEnumeration values the save files use.
enum BinaryType : std::uint8_t { kPrimitive = 0, kString = 1, kClass = 4, kPrimitiveArray = 7 };
enum PrimitiveType : std::uint8_t { kBoolean = 1, kInt32 = 8 };

// Ids 1 and 2 are taken by the root and the library, so the writer numbers further objects from 3.
// The reader does not rely on these two numbers: it takes the root id from the header and looks
// libraries up by id.
constexpr std::int32_t kRootId = 1;
constexpr std::int32_t kLibraryId = 2;
// Caps library, class and member names while reading; the texts held by members have the larger
// kMaxTextBytes.
constexpr std::size_t kMaxNameBytes = 1024;

using K = MemberKind;
// Member order is part of the format: names, types and values are written in this order, and
// ReadProfile uses the same positions, such as m[2] for NationIndex. Moving or renaming an entry
// makes the reader refuse files written before the change.
constexpr std::array kPlayerData{
    MemberSchema{"AuthValues", K::Text, {}},      MemberSchema{"PlayerName", K::Text, {}},
    MemberSchema{"NationIndex", K::Int32, {}},    MemberSchema{"coinArray", K::Int32Array, {}},
    MemberSchema{"medalArray", K::Int32Array, {}}, MemberSchema{"XeDangChon", K::Int32, {}},
};
// The class names given for the two Object members must also be found in kClasses, because Reaches
// looks them up to decide which nested records a bike file may hold.
constexpr std::array kChosenBikeInformation{
    MemberSchema{"_isPurchased", K::Boolean, {}},
    MemberSchema{"_skinIndex", K::Int32, {}},
    MemberSchema{"_xeEquipmentItems", K::Object, "XeEquipmentItems"},
    MemberSchema{"_abilityVarible", K::Object, "AbilityVarible"},
    MemberSchema{"notUsed_AP", K::Int32, {}},
};
constexpr std::array kXeEquipmentItems{
    MemberSchema{"_PointerIndexLists", K::Int32Array, {}},
    MemberSchema{"virtualPointerIndexLists", K::Int32Array, {}},
};
// The spellings are compared byte for byte with the names in the file, so they have to stay as
// they are, odd ones included.
constexpr std::array kAbilityVarible{
    MemberSchema{"_forceStep", K::Int32, {}},
    MemberSchema{"_maxspeedStep", K::Int32, {}},
    MemberSchema{"_overflowDurationStep", K::Int32, {}},
    MemberSchema{"_cluthSentivityStep", K::Int32, {}},
};
constexpr std::array kRacerSkinInformation{
    MemberSchema{"HelmetIndex", K::Int32, {}}, MemberSchema{"HandIndex", K::Int32, {}},
    MemberSchema{"ShirtIndex", K::Int32, {}},  MemberSchema{"PantIndex", K::Int32, {}},
    MemberSchema{"ShoesIndex", K::Int32, {}},
};

// The entries hold spans over the tables above rather than copies, so those tables need static
// lifetime. FindClass hands out pointers into this array, which therefore stay valid for as long
// as a reader or writer keeps them.
const std::array<ClassSchema, 5> kClasses{
    ClassSchema{"PlayerData", kPlayerData},
    ClassSchema{"ChosenBikeInformation", kChosenBikeInformation},
    ClassSchema{"XeEquipmentItems", kXeEquipmentItems},
    ClassSchema{"AbilityVarible", kAbilityVarible},
    ClassSchema{"RacerSkinInformation", kRacerSkinInformation},
};
// Consulted when the caller names no root class. The two nested classes are left out, so a file
// whose root is an XeEquipmentItems is refused.
constexpr std::array<std::string_view, 3> kRootClasses{"PlayerData", "ChosenBikeInformation", "RacerSkinInformation"};

// Primitive values sit in the class record as bare bytes. Other kinds start with a record byte
// that tells null, reference and inline text apart.
bool IsPrimitive(MemberKind kind) { return kind == K::Boolean || kind == K::Int32; }

// The writer emits this byte and the reader compares against it, so one mapping serves both sides.
std::uint8_t BinaryTypeOf(MemberKind kind) {
    switch (kind) {
        case K::Boolean:
        case K::Int32: return kPrimitive;
        case K::Text: return kString;
        case K::Int32Array: return kPrimitiveArray;
        case K::Object: return kClass;
    }
    // Reached only by a value outside the enum, since each named kind returns above.
    return kPrimitive;
}

Node::Kind NodeKindOf(MemberKind kind) {
    // Boolean and Int32 would come out as Object here. Both callers have dealt with primitive
    // members before they ask.
    return kind == K::Text ? Node::Kind::Text : kind == K::Int32Array ? Node::Kind::Int32Array : Node::Kind::Object;
}

// Whether a file whose root is `from` may hold a record of class `name`.
bool Reaches(const ClassSchema& from, std::string_view name) {
    if (from.name == name) return true;
    // Searches down through the Object members, and ends because no schema leads back to itself.
    // From ChosenBikeInformation it finds itself, XeEquipmentItems and AbilityVarible; from
    // PlayerData, which has no Object members, just PlayerData.
    for (const MemberSchema& m : from.members)
        if (m.kind == K::Object)
            if (const ClassSchema* inner = FindClass(m.className); inner && Reaches(*inner, name)) return true;
    return false;
}

// ---- writing ------------------------------------------------------------------------------

class ByteWriter {
public:
    void U8(std::uint8_t v) { out_.push_back(v); }
    void I32(std::int32_t v) {
        // Little-endian, low byte first: 1 becomes 01 00 00 00 and -1 becomes FF FF FF FF. Going
        // through unsigned keeps the bit pattern of negative numbers.
        const auto u = static_cast<std::uint32_t>(v);
        for (int shift = 0; shift < 32; shift += 8) out_.push_back(static_cast<std::uint8_t>(u >> shift));
    }
    // LengthPrefixedString: the UTF-8 byte count in 7-bit groups, low group first.
    void Text(std::string_view s) {
        auto n = static_cast<std::uint32_t>(s.size());
        // The high bit marks that another group follows. A length of 300 gives AC 02: the low
        // seven bits are 2C, with 80 set, and the remaining 300 >> 7 is 2. An empty text is the
        // single byte 00.
        while (n >= 0x80) {
            out_.push_back(static_cast<std::uint8_t>(n | 0x80));
            n >>= 7;
        }
        out_.push_back(static_cast<std::uint8_t>(n));
        out_.insert(out_.end(), s.begin(), s.end());
    }
    // Moves the buffer out, so this is the last call on a writer.
    std::vector<std::uint8_t> Take() { return std::move(out_); }

private:
    std::vector<std::uint8_t> out_;
};

// Serves one Write call, because the ids, the queue and the output stay filled afterwards. It
// refers to the caller's graph without copying it, so the graph must outlive the writer and stay
// unchanged during the call.
class GraphWriter {
public:
    explicit GraphWriter(const Graph& graph) : graph_(graph), ids_(graph.nodes.size(), 0) {}

    std::vector<std::uint8_t> Write() {
        // An empty result stands for failure throughout. A successful write is never empty, as it
        // holds at least the header, the library, the root and the end record.
        if (!IsNode(graph_.root) || graph_.nodes[graph_.root].kind != Node::Kind::Object) return {};
        if (graph_.nodes.size() > std::size_t(kMaxRecords)) return {};
        out_.U8(kHeader);
        out_.I32(kRootId);
        out_.I32(-1);  // HeaderId
        out_.I32(1);   // MajorVersion
        out_.I32(0);   // MinorVersion
        out_.U8(kLibrary);
        out_.I32(kLibraryId);
        out_.Text(kLibraryName);
        // The root gets its id before the walk starts; the id slots of other nodes stay 0 until a
        // member first refers to them. Nodes that nothing refers to are not written.
        ids_[graph_.root] = kRootId;
        pending_.push_back(graph_.root);
        // Objects follow their referring record in the order they were first referred to.
        while (ok_ && !pending_.empty()) {
            const int index = pending_.front();
            pending_.pop_front();
            const Node& node = graph_.nodes[index];
            // Texts are not queued, so what is not an Object here must be an array.
            if (node.kind == Node::Kind::Object)
                WriteClass(node, ids_[index]);
            else
                WriteArray(node, ids_[index]);
        }
        out_.U8(kMessageEnd);
        // A failure may leave half a file in the buffer; it is dropped here so that a caller does
        // not get partial bytes.
        return ok_ ? out_.Take() : std::vector<std::uint8_t>{};
    }

private:
    bool IsNode(int index) const { return index >= 0 && std::size_t(index) < graph_.nodes.size(); }

    void WriteClass(const Node& node, std::int32_t id) {
        const ClassSchema* schema = FindClass(node.className);
        // The count must match before the values are written, since the last loop indexes the
        // node's members by schema position. An unknown class name also ends the write.
        if (!schema || node.members.size() != schema->members.size()) {
            ok_ = false;
            return;
        }
        out_.U8(kClassWithMembersAndTypes);
        out_.I32(id);
        out_.Text(schema->name);
        out_.I32(static_cast<std::int32_t>(schema->members.size()));
        // The format wants whole columns, not one member at a time: the names, then the type
        // bytes, then the extra type details. The values come after the library id. ReadClass
        // consumes them in the same order.
        for (const MemberSchema& m : schema->members) out_.Text(m.name);
        for (const MemberSchema& m : schema->members) out_.U8(BinaryTypeOf(m.kind));
        // Text members add nothing here, as their type byte says it all. Arrays name their element
        // type, and Object members name their class and its library.
        for (const MemberSchema& m : schema->members) {
            if (m.kind == K::Boolean) out_.U8(kBoolean);
            if (m.kind == K::Int32 || m.kind == K::Int32Array) out_.U8(kInt32);
            if (m.kind == K::Object) {
                out_.Text(m.className);
                out_.I32(kLibraryId);
            }
        }
        out_.I32(kLibraryId);
        for (std::size_t i = 0; ok_ && i < schema->members.size(); ++i) WriteValue(schema->members[i], node.members[i]);
    }

    void WriteArray(const Node& node, std::int32_t id) {
        if (node.numbers.size() > std::size_t(kMaxArrayLength)) {
            ok_ = false;
            return;
        }
        out_.U8(kArraySinglePrimitive);
        out_.I32(id);
        out_.I32(static_cast<std::int32_t>(node.numbers.size()));
        out_.U8(kInt32);
        for (std::int32_t v : node.numbers) out_.I32(v);
    }

    void WriteValue(const MemberSchema& m, const Value& v) {
        if (IsPrimitive(m.kind)) {
            const Value::Kind want = m.kind == K::Boolean ? Value::Kind::Boolean : Value::Kind::Int32;
            if (v.kind != want) {
                ok_ = false;
            } else if (m.kind == K::Boolean) {
                // Any nonzero number is written as 1, because ReadValue refuses a boolean byte
                // above 1.
                out_.U8(v.number != 0 ? 1 : 0);
            } else {
                out_.I32(v.number);
            }
            return;
        }
        if (v.kind == Value::Kind::Null) {
            out_.U8(kObjectNull);
            return;
        }
        if (v.kind != Value::Kind::Node || !IsNode(v.node)) {
            ok_ = false;
            return;
        }
        const Node& target = graph_.nodes[v.node];
        // The node must be what the schema promises, down to the class name for objects. Without
        // this test a mismatched graph would give a file that Resolve rejects.
        if (target.kind != NodeKindOf(m.kind) || (m.kind == K::Object && target.className != m.className)) {
            ok_ = false;
            return;
        }
        // Zero means not referred to yet, which works because real ids start at 1. This branch is
        // what keeps a shared object a single record.
        if (ids_[v.node] != 0) {  // the same object again
            out_.U8(kMemberReference);
            out_.I32(ids_[v.node]);
            return;
        }
        // The id is fixed at the first reference, even when the record itself comes later. In a
        // bike file the equipment object gets 3 and the ability object 4; the slot array gets 5
        // once the equipment object is written, and its second field then repeats reference 5.
        ids_[v.node] = nextId_++;
        if (m.kind == K::Text) {  // texts are written in place
            out_.U8(kObjectString);
            out_.I32(ids_[v.node]);
            out_.Text(target.text);
        } else {
            // Even the first mention of an array or object is a plain reference, pointing forward
            // to a record that the queue will write after the current one.
            out_.U8(kMemberReference);
            out_.I32(ids_[v.node]);
            pending_.push_back(v.node);
        }
    }

    const Graph& graph_;
    std::vector<std::int32_t> ids_;
    std::deque<int> pending_;
    std::int32_t nextId_ = kLibraryId + 1;
    ByteWriter out_;
    bool ok_ = true;
};

// ---- reading ------------------------------------------------------------------------------

class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t position() const { return pos_; }
    // Leaves v and the position alone when no byte is left.
    bool U8(std::uint8_t& v) {
        if (pos_ >= bytes_.size()) return false;
        v = bytes_[pos_++];
        return true;
    }
    bool I32(std::int32_t& v) {
        // The position never passes the end, so this unsigned subtraction cannot wrap around.
        if (bytes_.size() - pos_ < 4) return false;
        std::uint32_t u = 0;
        for (int i = 0; i < 4; ++i) u |= std::uint32_t(bytes_[pos_ + i]) << (8 * i);
        pos_ += 4;
        v = static_cast<std::int32_t>(u);
        return true;
    }
    // False when the text is cut off or longer than `maxBytes`.
    bool Text(std::string& s, std::size_t maxBytes) {
        std::uint32_t length = 0;
        for (int group = 0;; ++group) {
            std::uint8_t b = 0;
            if (group == 5 || !U8(b)) return false;
            if (group == 4 && b > 0x07) return false;  // beyond 31 bits
            // Rebuilds the length from its groups: AC 02 gives 2C, which is 44, plus 2 << 7, which
            // is 256, so 300.
            length |= std::uint32_t(b & 0x7F) << (7 * group);
            if (!(b & 0x80)) break;
        }
        // Both limits are tested before the copy, so a huge length in a damaged file causes
        // neither a large allocation nor a read past the end.
        if (length > maxBytes || bytes_.size() - pos_ < length) return false;
        s.assign(reinterpret_cast<const char*>(bytes_.data() + pos_), length);
        pos_ += length;
        return true;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

// A value as found in the file. A reference still holds a record id here, and Resolve turns it
// into a node index once the records are known.
struct RawValue {
    Value::Kind kind = Value::Kind::Null;
    std::int32_t number = 0;  // the value, or the referred id for Node
};

// One stored record; kind decides which fields mean anything. The schema pointer is set for Object
// alone, text serves texts and library names, and members run parallel to the schema's members.
struct RawObject {
    enum class Kind : std::uint8_t { Library, Text, Int32Array, Object };
    Kind kind = Kind::Object;
    const ClassSchema* schema = nullptr;
    std::string text;
    std::vector<std::int32_t> numbers;
    std::vector<RawValue> members;
};

// Reads in two passes because references may point forward: the first checks and stores records,
// the second links them. The bytes, the root class name and the error string belong to the caller
// and must outlive the reader.
class GraphReader {
public:
    GraphReader(std::span<const std::uint8_t> bytes, std::string_view rootClass, std::string& error)
        : in_(bytes), rootClass_(rootClass), error_(error) {}

    std::optional<Graph> Read() {
        if (!ReadHeader() || !ReadRecords()) return std::nullopt;
        return Resolve();
    }

private:
    // Returns false so that a check can fail and report in one statement. The position is where
    // reading had got to, which lies after the offending bytes, and for errors found in Resolve it
    // is just behind the end record.
    bool Fail(const std::string& what) {
        error_ = "byte " + std::to_string(in_.position()) + ": " + what;
        return false;
    }
    bool Truncated() { return Fail("the file ends before its end record"); }

    bool ReadHeader() {
        std::uint8_t kind = 0;
        std::int32_t headerId = 0, major = 0, minor = 0;
        if (!in_.U8(kind)) return Fail("the file is empty");
        if (kind != kHeader) return Fail("not a saved object graph (no serialization header)");
        // The header id is read to move past it and is not checked. The root id may be any
        // positive number, and whether such a record exists is settled in Resolve.
        if (!in_.I32(rootId_) || !in_.I32(headerId) || !in_.I32(major) || !in_.I32(minor)) return Truncated();
        if (major != 1 || minor != 0) return Fail("format version " + std::to_string(major) + "." + std::to_string(minor));
        if (rootId_ <= 0) return Fail("root id " + std::to_string(rootId_));
        return true;
    }

    bool ReadRecords() {
        for (;;) {
            std::uint8_t kind = 0;
            if (!in_.U8(kind)) return Truncated();
            switch (kind) {
                case kMessageEnd: return true;  // whatever follows is an older save's tail
                case kLibrary:
                    if (!ReadLibrary()) return false;
                    break;
                case kClassWithMembersAndTypes:
                    if (!ReadClass()) return false;
                    break;
                case kArraySinglePrimitive:
                    if (!ReadArray()) return false;
                    break;
                default: {
                    static const char* digits = "0123456789ABCDEF";
                    // Shows the kind as two hex digits, the high half first: a text record between
                    // other records is reported as 0x06.
                    return Fail(std::string("unexpected record kind 0x") + digits[kind >> 4] + digits[kind & 15]);
                }
            }
        }
    }

    // Claims a new object id; ids are positive and unique.
    bool NewId(std::int32_t& id) {
        if (!in_.I32(id)) return Truncated();
        if (id <= 0) return Fail("object id " + std::to_string(id));
        if (objects_.count(id)) return Fail("object id " + std::to_string(id) + " used twice");
        // Libraries, texts, arrays and objects share one id space and count together toward the
        // limit.
        if (objects_.size() >= std::size_t(kMaxRecords)) return Fail("too many records");
        return true;
    }

    bool IsLibrary(std::int32_t id) const {
        // Sees just the records read so far, so a library has to come before the classes that name
        // it.
        auto it = objects_.find(id);
        return it != objects_.end() && it->second.kind == RawObject::Kind::Library;
    }

    bool ReadLibrary() {
        std::int32_t id = 0;
        if (!NewId(id)) return false;
        RawObject library;
        library.kind = RawObject::Kind::Library;
        if (!in_.Text(library.text, kMaxNameBytes)) return Fail("bad library name");
        objects_.emplace(id, std::move(library));
        return true;
    }

    bool ClassAllowed(const ClassSchema& schema) const {
        // Without a required root class, any known class may appear, and Resolve still checks the
        // root. Otherwise a record must be the root class or one it can contain, so a bike class
        // in a profile file fails as soon as its name is read.
        if (rootClass_.empty()) return true;
        const ClassSchema* root = FindClass(rootClass_);
        return root && Reaches(*root, schema.name);
    }

    bool ReadClass() {
        std::int32_t id = 0;
        if (!NewId(id)) return false;
        std::string name;
        if (!in_.Text(name, kMaxNameBytes)) return Fail("bad class name");
        const ClassSchema* schema = FindClass(name);
        if (!schema || !ClassAllowed(*schema)) return Fail("unexpected class \"" + name + "\"");
        std::int32_t count = 0;
        if (!in_.I32(count)) return Truncated();
        // The file describes its own layout, but that description is only compared with the schema
        // and never followed. After these checks the values can be read by the schema alone.
        if (count != std::int32_t(schema->members.size()))
            return Fail(name + " has " + std::to_string(count) + " members, expected " +
                        std::to_string(schema->members.size()));
        for (const MemberSchema& m : schema->members) {
            std::string memberName;
            if (!in_.Text(memberName, kMaxNameBytes)) return Fail("bad member name in " + name);
            if (memberName != m.name)
                return Fail("unexpected member \"" + memberName + "\" in " + name + " (expected " + std::string(m.name) + ")");
        }
        for (const MemberSchema& m : schema->members) {
            std::uint8_t type = 0;
            if (!in_.U8(type)) return Truncated();
            if (type != BinaryTypeOf(m.kind)) return Fail(name + "." + std::string(m.name) + " has the wrong type");
        }
        for (const MemberSchema& m : schema->members) {
            // Text carries no extra type detail, so reading a byte here would shift what follows.
            if (m.kind == K::Text) continue;
            if (m.kind == K::Object) {
                std::string className;
                std::int32_t library = 0;
                if (!in_.Text(className, kMaxNameBytes) || !in_.I32(library)) return Truncated();
                if (className != m.className || !IsLibrary(library))
                    return Fail(name + "." + std::string(m.name) + " names the class \"" + className + "\"");
                continue;
            }
            std::uint8_t primitive = 0;
            if (!in_.U8(primitive)) return Truncated();
            if (primitive != (m.kind == K::Boolean ? kBoolean : kInt32))
                return Fail(name + "." + std::string(m.name) + " has the wrong primitive type");
        }
        std::int32_t library = 0;
        if (!in_.I32(library)) return Truncated();
        if (!IsLibrary(library)) return Fail(name + " names library " + std::to_string(library));

        RawObject object;
        object.schema = schema;
        for (const MemberSchema& m : schema->members) {
            // Values have no separators or lengths of their own, so they must be read in schema
            // order. An inline text is stored as an object of its own on the way.
            RawValue v;
            if (!ReadValue(m, v)) return false;
            object.members.push_back(v);
        }
        objects_.emplace(id, std::move(object));
        return true;
    }

    bool ReadValue(const MemberSchema& m, RawValue& v) {
        if (m.kind == K::Boolean) {
            std::uint8_t b = 0;
            if (!in_.U8(b)) return Truncated();
            if (b > 1) return Fail(std::string(m.name) + " is not a boolean");
            v = {Value::Kind::Boolean, b};
            return true;
        }
        if (m.kind == K::Int32) {
            v.kind = Value::Kind::Int32;
            return in_.I32(v.number) || Truncated();
        }
        std::uint8_t kind = 0;
        if (!in_.U8(kind)) return Truncated();
        if (kind == kObjectNull) {
            v = {};
            return true;
        }
        if (kind == kMemberReference) {
            v.kind = Value::Kind::Node;
            if (!in_.I32(v.number)) return Truncated();
            // The target is not looked up yet, since arrays and nested objects normally follow the
            // class that refers to them. Zero and negative ids can be refused at once, because
            // NewId accepts none.
            return v.number > 0 || Fail("reference to id " + std::to_string(v.number));
        }
        // Inline text is accepted for Text members alone; in an array or object member the same
        // record falls through to the error below.
        if (kind == kObjectString && m.kind == K::Text) {
            std::int32_t id = 0;
            if (!NewId(id)) return false;
            RawObject text;
            text.kind = RawObject::Kind::Text;
            if (!in_.Text(text.text, kMaxTextBytes)) return Fail("bad text in " + std::string(m.name));
            objects_.emplace(id, std::move(text));
            v = {Value::Kind::Node, id};
            return true;
        }
        return Fail("unexpected record for " + std::string(m.name));
    }

    bool ReadArray() {
        std::int32_t id = 0, length = 0;
        std::uint8_t type = 0;
        if (!NewId(id)) return false;
        if (!in_.I32(length) || !in_.U8(type)) return Truncated();
        // Tested before the resize, which limits the allocation to kMaxArrayLength numbers
        // whatever the file says. A length of zero is accepted here, and Digits checks the exact
        // count later.
        if (length < 0 || length > kMaxArrayLength) return Fail("array length " + std::to_string(length));
        if (type != kInt32) return Fail("array of primitive type " + std::to_string(type));
        RawObject array;
        array.kind = RawObject::Kind::Int32Array;
        array.numbers.resize(std::size_t(length));
        for (std::int32_t& n : array.numbers)
            if (!in_.I32(n)) return Truncated();
        objects_.emplace(id, std::move(array));
        return true;
    }

    // Follows the references from the root, each record becoming one node, so shared
    // objects stay shared. The schemas have no cycles, so this ends within a few steps.
    std::optional<Graph> Resolve() {
        auto root = objects_.find(rootId_);
        if (root == objects_.end() || root->second.kind != RawObject::Kind::Object) {
            Fail("the root object " + std::to_string(rootId_) + " is missing");
            return std::nullopt;
        }
        const std::string_view rootName = root->second.schema->name;
        const bool rootAllowed = rootClass_.empty()
                                     ? std::find(kRootClasses.begin(), kRootClasses.end(), rootName) != kRootClasses.end()
                                     : rootName == rootClass_;
        if (!rootAllowed) {
            Fail("the root is a " + std::string(rootName));
            return std::nullopt;
        }
        Graph graph;
        // Maps a record id to its node index. An entry is made when the id is first met, so a
        // second reference finds the same node and sharing survives loading.
        std::map<std::int32_t, int> nodeOf;
        std::deque<std::int32_t> queue{rootId_};
        nodeOf[rootId_] = 0;
        // The root takes index 0, which is also the default of Graph::root.
        graph.nodes.emplace_back();
        while (!queue.empty()) {
            const std::int32_t id = queue.front();
            queue.pop_front();
            const RawObject& raw = objects_.at(id);
            const int index = nodeOf.at(id);
            graph.nodes[index].kind = Node::Kind::Object;
            graph.nodes[index].className = std::string(raw.schema->name);
            // Gathered apart from the node, because adding nodes in the loop can move the vector's
            // storage and leave a reference to the current node dangling. The raw record can be
            // held by reference, as objects_ no longer changes.
            std::vector<Value> members;
            for (std::size_t i = 0; i < raw.members.size(); ++i) {
                const MemberSchema& m = raw.schema->members[i];
                const RawValue& rv = raw.members[i];
                if (rv.kind != Value::Kind::Node) {
                    members.push_back({rv.kind, rv.number, -1});
                    continue;
                }
                auto target = objects_.find(rv.number);
                if (target == objects_.end()) {
                    Fail(std::string(m.name) + " refers to the missing object " + std::to_string(rv.number));
                    return std::nullopt;
                }
                const RawObject& t = target->second;
                // Checked for each reference, repeated ones included, so a record shared by two
                // members must suit both. The typed readers rely on this and test no kinds beyond
                // null.
                const bool fits = (m.kind == K::Text && t.kind == RawObject::Kind::Text) ||
                                  (m.kind == K::Int32Array && t.kind == RawObject::Kind::Int32Array) ||
                                  (m.kind == K::Object && t.kind == RawObject::Kind::Object && t.schema->name == m.className);
                if (!fits) {
                    Fail(std::string(m.name) + " refers to object " + std::to_string(rv.number) + " of the wrong kind");
                    return std::nullopt;
                }
                auto known = nodeOf.find(rv.number);
                int node = 0;
                if (known != nodeOf.end()) {
                    node = known->second;
                } else {
                    node = int(graph.nodes.size());
                    nodeOf[rv.number] = node;
                    Node n;
                    // Texts and arrays are complete at this point. An object gets its class name
                    // and members when its id comes off the queue.
                    n.kind = NodeKindOf(m.kind);
                    n.text = t.text;
                    n.numbers = t.numbers;
                    graph.nodes.push_back(std::move(n));
                    // Queued just once, when the node is created, and for objects alone because
                    // the other kinds refer to nothing.
                    if (m.kind == K::Object) queue.push_back(rv.number);
                }
                members.push_back(Value::Ref(node));
            }
            graph.nodes[index].members = std::move(members);
        }
        return graph;
    }

    ByteReader in_;
    std::string_view rootClass_;
    std::string& error_;
    std::int32_t rootId_ = 0;
    std::map<std::int32_t, RawObject> objects_;
};

// ---- the three files ------------------------------------------------------------------------

Node ObjectNode(std::string_view className, std::vector<Value> members) {
    Node n;
    n.kind = Node::Kind::Object;
    n.className = std::string(className);
    n.members = std::move(members);
    return n;
}

int AddNode(Graph& g, Node n) {
    g.nodes.push_back(std::move(n));
    // Gives back an index rather than a pointer, since later additions may move the nodes.
    return int(g.nodes.size()) - 1;
}

Value AddText(Graph& g, const std::optional<std::string>& text) {
    // An absent text and an empty one stay distinct: the first is written as a null record, the
    // second as a text of length 0.
    if (!text) return Value::Null();
    Node n;
    n.kind = Node::Kind::Text;
    n.text = *text;
    return Value::Ref(AddNode(g, std::move(n)));
}

Value AddArray(Graph& g, const std::vector<std::int32_t>& numbers) {
    Node n;
    n.kind = Node::Kind::Int32Array;
    n.numbers = numbers;
    return Value::Ref(AddNode(g, std::move(n)));
}

// The nodes a typed reader looks at; ReadGraph has already checked every kind.
const Node* Target(const Graph& g, const Value& v) { return v.kind == Value::Kind::Node ? &g.nodes[v.node] : nullptr; }

const std::vector<std::int32_t>* Digits(const Graph& g, const Value& v, std::size_t length, const char* name,
                                        std::string& error) {
    // Expects a null or a reference to an array node. The result points into the graph and is
    // valid while the graph lives. The count is checked, the numbers themselves are not.
    const Node* n = Target(g, v);
    if (!n) {
        error = std::string(name) + " is absent";
        return nullptr;
    }
    if (n->numbers.size() != length) {
        error = std::string(name) + " holds " + std::to_string(n->numbers.size()) + " numbers, expected " +
                std::to_string(length);
        return nullptr;
    }
    return &n->numbers;
}

}  // namespace

const ClassSchema* FindClass(std::string_view name) {
    // Names are compared exactly, case included.
    for (const ClassSchema& c : kClasses)
        if (c.name == name) return &c;
    return nullptr;
}

std::vector<std::uint8_t> WriteGraph(const Graph& graph) { return GraphWriter(graph).Write(); }

std::optional<Graph> ReadGraph(std::span<const std::uint8_t> bytes, std::string_view rootClass, std::string& error) {
    // Clears what an earlier call left, so the message stays empty when the read succeeds. The
    // graph owns copies of its texts and numbers, so the bytes may be released afterwards.
    error.clear();
    return GraphReader(bytes, rootClass, error).Read();
}

std::vector<std::uint8_t> WriteProfile(const ProfileRecord& r) {
    Graph g;
    // Holds index 0 for the root, which is filled in last because its members need the indexes of
    // the nodes added in between.
    g.nodes.emplace_back();
    const Value auth = AddText(g, r.AuthValues);
    // Only one text can be written once: the shared form needs the two to be equal.
    const bool shared = r.nameIsAuthText && r.AuthValues && r.PlayerName && *r.AuthValues == *r.PlayerName;
    // In the shared form both members hold one node index, so the first writes the text with id 3
    // and the second becomes a reference to 3. Otherwise the name gets a text record of its own,
    // even if the two are equal.
    const Value name = shared ? auth : AddText(g, r.PlayerName);
    const Value coins = AddArray(g, r.coinArray);
    const Value medals = AddArray(g, r.medalArray);
    g.nodes[0] = ObjectNode("PlayerData", {auth, name, Value::Int(r.NationIndex), coins, medals, Value::Int(r.XeDangChon)});
    return WriteGraph(g);
}

std::vector<std::uint8_t> WriteBike(const BikeRecord& r) {
    Graph g;
    g.nodes.emplace_back();
    const Value slots = AddArray(g, r.pointerIndexLists);
    // The same value goes in twice, which makes both fields refer to one array record.
    const Value items = Value::Ref(AddNode(g, ObjectNode("XeEquipmentItems", {slots, slots})));
    const Value levels = Value::Ref(AddNode(
        g, ObjectNode("AbilityVarible", {Value::Int(r.forceStep), Value::Int(r.maxspeedStep),
                                         Value::Int(r.overflowDurationStep), Value::Int(r.cluthSentivityStep)})));
    g.nodes[0] = ObjectNode("ChosenBikeInformation",
                            {Value::Bool(r.isPurchased), Value::Int(r.skinIndex), items, levels, Value::Int(r.notUsedAP)});
    return WriteGraph(g);
}

std::vector<std::uint8_t> WriteRider(const RiderRecord& r) {
    Graph g;
    // Five plain numbers need no further nodes, so the root is complete from the start.
    g.nodes.push_back(ObjectNode("RacerSkinInformation",
                                 {Value::Int(r.HelmetIndex), Value::Int(r.HandIndex), Value::Int(r.ShirtIndex),
                                  Value::Int(r.PantIndex), Value::Int(r.ShoesIndex)}));
    return WriteGraph(g);
}

std::optional<ProfileRecord> ReadProfile(std::span<const std::uint8_t> bytes, std::string& error) {
    auto g = ReadGraph(bytes, "PlayerData", error);
    if (!g) return std::nullopt;
    // A successful ReadGraph guarantees a PlayerData root with six members in schema order, so the
    // fixed indexes below need no bounds checks. The reference is tied to g.
    const std::vector<Value>& m = g->nodes[g->root].members;
    ProfileRecord r;
    if (const Node* t = Target(*g, m[0])) r.AuthValues = t->text;
    if (const Node* t = Target(*g, m[1])) r.PlayerName = t->text;
    // Compares identity, not content: two equal texts stored as separate records give false. The
    // kind tests matter because two absent texts both have node -1 and would otherwise count as
    // the same.
    r.nameIsAuthText = m[0].kind == Value::Kind::Node && m[1].kind == Value::Kind::Node && m[0].node == m[1].node;
    r.NationIndex = m[2].number;
    const auto* coins = Digits(*g, m[3], kCoinDigits, "coinArray", error);
    const auto* medals = Digits(*g, m[4], kMedalDigits, "medalArray", error);
    // Both lists are looked up before this test, so when both are bad the message left is the one
    // about medalArray.
    if (!coins || !medals) return std::nullopt;
    r.coinArray = *coins;
    r.medalArray = *medals;
    r.XeDangChon = m[5].number;
    return r;
}

std::optional<BikeRecord> ReadBike(std::span<const std::uint8_t> bytes, std::string& error) {
    auto g = ReadGraph(bytes, "ChosenBikeInformation", error);
    if (!g) return std::nullopt;
    const std::vector<Value>& m = g->nodes[g->root].members;
    const Node* items = Target(*g, m[2]);
    const Node* levels = Target(*g, m[3]);
    // A null is a valid value for an object member in the format, so ReadGraph lets it pass; it
    // has to be caught before the members are used.
    if (!items || !levels) {
        error = !items ? "_xeEquipmentItems is absent" : "_abilityVarible is absent";
        return std::nullopt;
    }
    // The private list is the bike's slots; the public field only mirrors it.
    const auto* slots = Digits(*g, items->members[0], kSlotCount, "_PointerIndexLists", error);
    if (!slots) return std::nullopt;
    BikeRecord r;
    r.isPurchased = m[0].number != 0;
    r.skinIndex = m[1].number;
    r.pointerIndexLists = *slots;
    r.forceStep = levels->members[0].number;
    r.maxspeedStep = levels->members[1].number;
    r.overflowDurationStep = levels->members[2].number;
    r.cluthSentivityStep = levels->members[3].number;
    r.notUsedAP = m[4].number;
    return r;
}

std::optional<RiderRecord> ReadRider(std::span<const std::uint8_t> bytes, std::string& error) {
    auto g = ReadGraph(bytes, "RacerSkinInformation", error);
    if (!g) return std::nullopt;
    const std::vector<Value>& m = g->nodes[g->root].members;
    // Filled by position, so the field order of RiderRecord must stay that of the schema: helmet,
    // hand, shirt, pant, shoes. With five fields of one type, a swap would still compile.
    return RiderRecord{m[0].number, m[1].number, m[2].number, m[3].number, m[4].number};
}

}  // namespace rl::nrbf
