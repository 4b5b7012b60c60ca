#pragma once
// The bike catalogue ("Xe Library/XeLibrarySO"). A bike's position in it, its bike index,
// is its identity everywhere: the chosen bike, its save file, the snapshot sent to an
// opponent, the computer rider's bike. Bikes are therefore only ever appended.
#include <memory>
#include <vector>

#include "economy/XeInformationSO.h"
#include "platform/core/ScriptableObject.h"

namespace rl {

// The lookup rule of every per-index list in the catalogue: an index at or beyond the end
// reads the last entry (negative ones, never expected, read the first).
inline int ClampToLastIndex(int index, int count) {
    if (index >= count) index = count - 1;
    return index < 0 ? 0 : index;
}

class XeLibrarySO : public ScriptableObject {
    RL_RESOURCE(XeLibrarySO)

public:
    static constexpr const char* kPath = "Xe Library/XeLibrarySO";

    // The shared asset, or none (with one error line from the loader) when it is missing.
    static std::shared_ptr<XeLibrarySO> GetLocalFile();

    // Each entry names a bike asset by its resource path, cheapest bike first.
    std::vector<std::shared_ptr<XeInformationSO>> xeInforationSOs;

    int Length() const { return int(xeInforationSOs.size()); }
    // The bike at index, clamped to the last; none only for an empty catalogue or an entry
    // whose asset failed to load.
    std::shared_ptr<XeInformationSO> getXeInformationSO(int index) const;

    template <class V>
    void Fields(V& v) {
        v("xeInforationSOs", xeInforationSOs);
    }
};

}  // namespace rl
