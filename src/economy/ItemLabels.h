#pragma once
// Display names of the item and engine-kind enumerations; a value outside the listed ones
// gives the empty text.
#include <string>

#include "economy/EngineKinds.h"
#include "economy/ItemKinds.h"

namespace rl {

class BrandLabel {
public:
    static std::string GetBrandLabel(ItemBrand brand);
};

class EngineParameterLabel {
public:
    static std::string GetEngineTypeLabel(EngineType type);
    static std::string GetTranmissionTypeLabel(TranmissionType type);
    static std::string GetInjectionTypeLabel(InjectionType type);
    static std::string GetCamshaftTypeLabel(CamshaftType type);
};

}  // namespace rl
