/*
 * Loads the catalogue asset from its fixed path and turns a bike index into an entry, with
 * out-of-range indices clamped to the list's ends.
 */
#include "economy/XeLibrarySO.h"

#include "platform/core/Resources.h"
#include "platform/json/FieldIO.h"

namespace rl {

std::shared_ptr<XeLibrarySO> XeLibrarySO::GetLocalFile() { return Resources::Load<XeLibrarySO>(kPath); }

std::shared_ptr<XeInformationSO> XeLibrarySO::getXeInformationSO(int index) const {
    // ClampToLastIndex returns 0 for a count of 0, so an empty list must be ruled out before
    // indexing.
    if (xeInforationSOs.empty()) return nullptr;
    return xeInforationSOs[size_t(ClampToLastIndex(index, Length()))];
}

RL_REGISTER_RESOURCE(XeLibrarySO)

}  // namespace rl
