/*
 * Keeps a map from type name to factory, which registration fills and creation looks up.
 * Registering a name again replaces its factory.
 */
#include "platform/core/ComponentRegistry.h"

#include <algorithm>
#include <map>

#include "platform/core/Component.h"

namespace rl {
namespace {
// Built on first use, because registrations run from static initialisers in other source files,
// whose order isn't fixed. The transparent comparator lets lookups take a string_view without
// building a string.
std::map<std::string, ComponentRegistry::Factory, std::less<>>& table() {
    static std::map<std::string, ComponentRegistry::Factory, std::less<>> t;
    return t;
}
}  // namespace

bool ComponentRegistry::RegisterFactory(std::string name, Factory factory) {
    table()[std::move(name)] = std::move(factory);
    return true;
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) {
    auto it = table().find(name);
    if (it == table().end()) return nullptr;
    return it->second();
}

bool ComponentRegistry::Has(std::string_view name) { return table().find(name) != table().end(); }

std::vector<std::string> ComponentRegistry::Names() {
    std::vector<std::string> names;
    for (const auto& [name, factory] : table()) names.push_back(name);
    return names;
}

}  // namespace rl
