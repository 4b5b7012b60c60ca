#include "economy/NetworkPackageData.h"

#include "platform/json/FieldIO.h"

namespace rl {

std::string NetworkPackageData::ToJson() const { return rl::ToJson(*this); }

std::optional<NetworkPackageData> NetworkPackageData::FromJson(std::string_view text) {
    std::optional<Json> json = ParseJson(text, "player snapshot");
    if (!json || !json->is_object()) return std::nullopt;
    NetworkPackageData snapshot;
    JsonReadContext context("player snapshot");
    ReadJsonValue(*json, snapshot, context, "");
    return snapshot;
}

// The rider record's copy from a snapshot lives here, beside the snapshot, so the rider
// record's header need not know it.
RacerSkinInformation::RacerSkinInformation(const NetworkPackageData& networkPackageData)
    : RacerSkinInformation(*networkPackageData.racerSkinInformation) {}

}  // namespace rl
