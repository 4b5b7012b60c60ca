/*
 * Turns item makers and engine kinds into fixed English text for display, one switch per
 * enumeration. The functions keep no state and return a fresh string, so they can be called in any
 * order.
 */
#include "economy/ItemLabels.h"

namespace rl {

std::string BrandLabel::GetBrandLabel(ItemBrand brand) {
    // Leaving out a default case lets compilers warn when a new maker has no label here. An
    // integer from an asset that matches no case drops out of the switch to the return below. The
    // engine label functions follow the same pattern.
    switch (brand) {
        case ItemBrand::NONE: return "STANDARD";
        case ItemBrand::PartStar: return "Part-Star";
        case ItemBrand::YYK: return "YYK";
        case ItemBrand::UnoShin: return "UnoShin";
        case ItemBrand::KingStreet: return "KingStreet";
        case ItemBrand::Yakama: return "YAKAMA";
    }
    return {};
}

std::string EngineParameterLabel::GetEngineTypeLabel(EngineType type) {
    switch (type) {
        case EngineType::All: return "ALL";
        case EngineType::FourStoke: return "4 STOKE ENGINE";
        case EngineType::TwoStoke: return "2 STOKE ENGINE";
    }
    return {};
}

std::string EngineParameterLabel::GetTranmissionTypeLabel(TranmissionType type) {
    switch (type) {
        case TranmissionType::All: return "ALL";
        case TranmissionType::Manual: return "MANUAL TRANMISSION";
        case TranmissionType::Automatic: return "AUTOMATIC TRANMISSION";
    }
    return {};
}

std::string EngineParameterLabel::GetInjectionTypeLabel(InjectionType type) {
    switch (type) {
        case InjectionType::All: return "ALL";
        case InjectionType::Carburettor: return "CARBURETTOR INTAKE";
        case InjectionType::FI: return "FI INTAKE";
    }
    return {};
}

std::string EngineParameterLabel::GetCamshaftTypeLabel(CamshaftType type) {
    switch (type) {
        case CamshaftType::All: return "ALL";
        case CamshaftType::SOHC: return "SOHC CAMSHAFT";
        case CamshaftType::DOHC: return "DOHC CAMSHAFT";
    }
    return {};
}

}  // namespace rl
