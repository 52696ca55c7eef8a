/*
 * Finds the entry registered under a type name, without building a temporary std::string.
 */
#include "engine/resources/ComponentRegistry.h"

namespace engine {

const ComponentRegistry::Entry* ComponentRegistry::Find(std::string_view typeName) const {
    auto it = entries_.find(typeName);
    return it == entries_.end() ? nullptr : &it->second;
}

}  // namespace engine
