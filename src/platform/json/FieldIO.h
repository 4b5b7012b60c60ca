#pragma once
// JSON for plain records, components and settings assets, through the field binding
// `template <class V> void Fields(V& v) { v("name", member); ... }`.
//
// Writing: fields in declaration order, no white space. Reading overwrites a default
// record: missing keys keep their defaults, unknown keys are ignored, a value of the wrong
// type keeps the default and logs one line. Nothing throws out of a reader.
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Component.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/core/ScriptableObject.h"
#include "platform/core/Types.h"

namespace rl {

using Json = nlohmann::ordered_json;

// Where a read comes from and how references inside it are found.
class JsonReadContext {
public:
    explicit JsonReadContext(std::string source) : source_(std::move(source)) {}

    const std::string& source() const { return source_; }
    // Object references are paths of names from this root ("" is the root itself);
    // without one they start at the scene's roots.
    Transform* referenceRoot = nullptr;
    Scene* scene = nullptr;

    void Error(const std::string& fieldPath, std::string_view what);
    int errors() const { return errors_; }
    void Defer(std::function<void()> resolve) { deferred_.push_back(std::move(resolve)); }
    // Resolves the references read so far; call once the whole hierarchy exists.
    void ResolveReferences();
    GameObject* FindObject(std::string_view path) const;

private:
    std::string source_;
    std::vector<std::function<void()>> deferred_;
    int errors_ = 0;
};

struct JsonWriteContext {
    const Transform* referenceRoot = nullptr;
};

template <class T>
void ReadJsonValue(const Json& j, T& out, JsonReadContext& ctx, const std::string& path);
template <class T>
Json WriteJsonValue(const T& value, const JsonWriteContext& ctx);

class FieldReader {
public:
    FieldReader(const Json& object, JsonReadContext& ctx, std::string prefix = {})
        : object_(object), ctx_(ctx), prefix_(std::move(prefix)) {}

    template <class T>
    void operator()(const char* name, T& field) {
        if (!object_.is_object()) return;
        auto it = object_.find(name);
        if (it == object_.end()) return;
        ReadJsonValue(*it, field, ctx_, prefix_ + name);
    }
    JsonReadContext& context() { return ctx_; }

private:
    const Json& object_;
    JsonReadContext& ctx_;
    std::string prefix_;
};

class FieldWriter {
public:
    // The context is copied: it is one pointer, and callers often pass a temporary.
    FieldWriter(Json& object, const JsonWriteContext& ctx) : object_(object), ctx_(ctx) {}

    template <class T>
    void operator()(const char* name, const T& field) {
        object_[name] = WriteJsonValue(field, ctx_);
    }

private:
    Json& object_;
    JsonWriteContext ctx_;
};

namespace json_detail {

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
struct IsArray : std::false_type {};
template <class T, size_t N>
struct IsArray<std::array<T, N>> : std::true_type {};

template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {
    using element = T;
};

template <class T>
concept HasFields = requires(T& t, FieldReader& r) { t.Fields(r); } && !std::is_base_of_v<Component, T>;

template <class T>
concept ObjectPointer = std::is_pointer_v<T> &&
                        (std::is_base_of_v<Component, std::remove_pointer_t<T>> ||
                         std::is_same_v<std::remove_pointer_t<T>, GameObject> ||
                         std::is_same_v<std::remove_pointer_t<T>, Transform>);

const char* KindName(const Json& j);
bool ReadFloat(const Json& j, double& out);
Json WriteFloat(double v);
Json WriteFloat(float v);
std::string ReferencePath(const Transform* target, const Transform* root);

template <class V>
void ReadVectorComponents(const Json& j, V& out, JsonReadContext& ctx, const std::string& path) {
    static constexpr const char* names[] = {"x", "y", "z", "w"};
    if (!j.is_object()) {
        ctx.Error(path, std::string("expected an object with x, y") + (V::length() > 2 ? ", z" : "") + ", found " +
                            KindName(j));
        return;
    }
    for (int i = 0; i < V::length(); ++i) {
        auto it = j.find(names[i]);
        if (it == j.end()) continue;
        double v;
        if (ReadFloat(*it, v)) {
            out[i] = float(v);
        } else {
            ctx.Error(path + "." + names[i], std::string("expected a number, found ") + KindName(*it));
        }
    }
}

}  // namespace json_detail

template <class T>
void ReadJsonValue(const Json& j, T& out, JsonReadContext& ctx, const std::string& path) {
    using namespace json_detail;
    if constexpr (std::is_same_v<T, bool>) {
        if (j.is_boolean()) {
            out = j.get<bool>();
        } else {
            ctx.Error(path, std::string("expected true or false, found ") + KindName(j));
        }
    } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
        using I = typename std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>, std::type_identity<T>>::type;
        long double v;
        if (j.is_number_integer()) {
            v = j.is_number_unsigned() ? (long double)j.get<unsigned long long>() : (long double)j.get<long long>();
        } else if (j.is_number_float() && std::floor(j.get<double>()) == j.get<double>()) {
            v = j.get<double>();
        } else {
            ctx.Error(path, std::string("expected a whole number, found ") + KindName(j));
            return;
        }
        if (v < (long double)std::numeric_limits<I>::lowest() || v > (long double)std::numeric_limits<I>::max()) {
            ctx.Error(path, "number out of range");
            return;
        }
        out = static_cast<T>(static_cast<I>(v));
    } else if constexpr (std::is_floating_point_v<T>) {
        double v;
        if (ReadFloat(j, v)) {
            out = static_cast<T>(v);
        } else {
            ctx.Error(path, std::string("expected a number, found ") + KindName(j));
        }
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (j.is_string()) {
            out = j.get<std::string>();
        } else {
            ctx.Error(path, std::string("expected a string, found ") + KindName(j));
        }
    } else if constexpr (std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3> || std::is_same_v<T, Vec4>) {
        ReadVectorComponents(j, out, ctx, path);
    } else if constexpr (std::is_same_v<T, Quat>) {
        Vec4 v(out.x, out.y, out.z, out.w);
        ReadVectorComponents(j, v, ctx, path);
        out = Quat(v.w, v.x, v.y, v.z);
    } else if constexpr (IsVector<T>::value) {
        if (!j.is_array()) {
            ctx.Error(path, std::string("expected a list, found ") + KindName(j));
            return;
        }
        out.clear();
        out.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i)
            ReadJsonValue(j[i], out[i], ctx, path + "[" + std::to_string(i) + "]");
    } else if constexpr (IsArray<T>::value) {
        if (!j.is_array()) {
            ctx.Error(path, std::string("expected a list, found ") + KindName(j));
            return;
        }
        for (size_t i = 0; i < j.size() && i < out.size(); ++i)
            ReadJsonValue(j[i], out[i], ctx, path + "[" + std::to_string(i) + "]");
    } else if constexpr (ObjectPointer<T>) {
        using Target = std::remove_pointer_t<T>;
        if (j.is_null()) {
            out = nullptr;
            return;
        }
        if (!j.is_string()) {
            ctx.Error(path, std::string("expected a path of object names, found ") + KindName(j));
            return;
        }
        std::string target = j.get<std::string>();
        T* slot = &out;
        ctx.Defer([slot, target, path, &ctx] {
            GameObject* o = ctx.FindObject(target);
            if (!o) {
                ctx.Error(path, "no object at \"" + target + "\"");
                return;
            }
            if constexpr (std::is_same_v<Target, GameObject>) {
                *slot = o;
            } else if constexpr (std::is_same_v<Target, Transform>) {
                *slot = &o->transform();
            } else {
                *slot = o->GetComponent<Target>();
                if (!*slot) ctx.Error(path, "\"" + target + "\" has no " + Target::kTypeName);
            }
        });
    } else if constexpr (IsSharedPtr<T>::value) {
        using Target = std::remove_const_t<typename IsSharedPtr<T>::element>;
        if (j.is_null()) {
            out = nullptr;
        } else if constexpr (std::is_base_of_v<ScriptableObject, Target>) {
            // A settings asset is named by its resource path and shared with every other user.
            if (j.is_string()) {
                out = Resources::Load<Target>(j.get<std::string>());
            } else {
                ctx.Error(path, std::string("expected a resource path, found ") + KindName(j));
            }
        } else {
            // A shared value (a curve, a gear table) is written out in full and read into a new one.
            auto fresh = out ? std::make_shared<Target>(*out) : std::make_shared<Target>();
            ReadJsonValue(j, *fresh, ctx, path);
            out = std::move(fresh);
        }
    } else if constexpr (HasFields<T>) {
        if (!j.is_object()) {
            ctx.Error(path, std::string("expected an object, found ") + KindName(j));
            return;
        }
        FieldReader reader(j, ctx, path.empty() ? std::string() : path + ".");
        out.Fields(reader);
    } else {
        static_assert(sizeof(T) == 0, "this field type has no JSON form");
    }
}

template <class T>
Json WriteJsonValue(const T& value, const JsonWriteContext& ctx) {
    using namespace json_detail;
    if constexpr (std::is_same_v<T, bool>) {
        return value;
    } else if constexpr (std::is_enum_v<T>) {
        return static_cast<std::underlying_type_t<T>>(value);
    } else if constexpr (std::is_integral_v<T>) {
        return value;
    } else if constexpr (std::is_floating_point_v<T>) {
        return WriteFloat(value);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return value;
    } else if constexpr (std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3> || std::is_same_v<T, Vec4>) {
        static constexpr const char* names[] = {"x", "y", "z", "w"};
        Json o = Json::object();
        for (int i = 0; i < T::length(); ++i) o[names[i]] = WriteFloat(value[i]);
        return o;
    } else if constexpr (std::is_same_v<T, Quat>) {
        return Json{{"x", WriteFloat(value.x)}, {"y", WriteFloat(value.y)}, {"z", WriteFloat(value.z)},
                    {"w", WriteFloat(value.w)}};
    } else if constexpr (IsVector<T>::value || IsArray<T>::value) {
        Json a = Json::array();
        for (const auto& e : value) a.push_back(WriteJsonValue(e, ctx));
        return a;
    } else if constexpr (ObjectPointer<T>) {
        if (!value) return nullptr;
        if constexpr (std::is_same_v<std::remove_pointer_t<T>, Transform>) {
            return ReferencePath(value, ctx.referenceRoot);
        } else {
            return ReferencePath(&value->transform(), ctx.referenceRoot);
        }
    } else if constexpr (IsSharedPtr<T>::value) {
        using Target = std::remove_const_t<typename IsSharedPtr<T>::element>;
        if (!value) return nullptr;
        if constexpr (std::is_base_of_v<ScriptableObject, Target>) {
            return value->resourcePath();
        } else {
            return WriteJsonValue(*value, ctx);
        }
    } else if constexpr (HasFields<T>) {
        Json o = Json::object();
        FieldWriter writer(o, ctx);
        const_cast<T&>(value).Fields(writer);
        return o;
    } else {
        static_assert(sizeof(T) == 0, "this field type has no JSON form");
    }
}

// Parses text; on failure logs one line "<source>: parse error at line L, column C: ..." and yields none.
std::optional<Json> ParseJson(std::string_view text, std::string_view source);
// Reads and parses a file; a missing file or bad JSON yields none with one error line.
std::optional<Json> LoadJsonFile(const std::string& path);
// How many content files LoadJsonFile has read in this process, and the time it took.
struct JsonFileReads {
    int files = 0;
    double ms = 0.0;
};
JsonFileReads JsonFilesRead();
// Compact text, invalid UTF-8 replaced rather than thrown on.
std::string DumpJson(const Json& j);

template <class T>
std::string ToJson(const T& record) {
    return DumpJson(WriteJsonValue(record, JsonWriteContext{}));
}

// Overwrites `record` with what the text holds; false (record untouched) when the text is not JSON
// or, for a record, not a JSON object.
template <class T>
bool FromJson(std::string_view text, T& record, std::string_view source = "JSON") {
    std::optional<Json> j = ParseJson(text, source);
    if (!j) return false;
    JsonReadContext ctx{std::string(source)};
    if constexpr (json_detail::HasFields<T>) {
        if (!j->is_object()) {  // not this record at all: say so rather than report success
            ctx.Error("", std::string("expected an object, found ") + json_detail::KindName(*j));
            return false;
        }
    }
    ReadJsonValue(*j, record, ctx, "");
    return true;
}

}  // namespace rl
