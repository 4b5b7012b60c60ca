#pragma once
// A settings asset: a plain record of fields loaded from content/resources/<path>.json.
// Classes declare `template <class V> void Fields(V& v)` and use RL_RESOURCE /
// RL_REGISTER_RESOURCE; Resources::Load creates and fills them by the file's "$type".
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace rl {

class FieldReader;
class FieldWriter;

class ScriptableObject {
public:
    ScriptableObject() = default;
    ScriptableObject(const ScriptableObject&) = default;
    ScriptableObject& operator=(const ScriptableObject&) = default;
    virtual ~ScriptableObject() = default;

    virtual const char* TypeName() const = 0;
    virtual void ReadFields(FieldReader& reader) = 0;
    virtual void WriteFields(FieldWriter& writer) const = 0;

    // The path it was loaded from ("GAME SETTINGS/TRACK SO"); empty for one made in code.
    const std::string& resourcePath() const { return resourcePath_; }

private:
    friend class Resources;
    std::string resourcePath_;
};

class ResourceRegistry {
public:
    using Factory = std::function<std::shared_ptr<ScriptableObject>()>;
    template <class T>
    static bool Register(const char* name) {
        return RegisterFactory(name, [] { return std::shared_ptr<ScriptableObject>(std::make_shared<T>()); });
    }
    static bool RegisterFactory(std::string name, Factory factory);
    static std::shared_ptr<ScriptableObject> Create(std::string_view name);
};

}  // namespace rl

#define RL_RESOURCE(Type)                                                   \
public:                                                                     \
    static constexpr const char* kTypeName = #Type;                         \
    const char* TypeName() const override { return kTypeName; }            \
    void ReadFields(::rl::FieldReader& reader) override;                    \
    void WriteFields(::rl::FieldWriter& writer) const override;

// In the asset class's .cpp, which must include "platform/json/FieldIO.h".
#define RL_REGISTER_RESOURCE(Type)                                                         \
    void Type::ReadFields(::rl::FieldReader& reader) { this->Fields(reader); }             \
    void Type::WriteFields(::rl::FieldWriter& writer) const {                              \
        const_cast<Type*>(this)->Fields(writer);                                           \
    }                                                                                      \
    static const bool rl_resource_registered_##Type = ::rl::ResourceRegistry::Register<Type>(#Type);
