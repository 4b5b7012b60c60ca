/*
 * Builds one JSON object whose sections keep the order written here, while the entries of the
 * three maps come out sorted by name, and ends it with a line break.
 */
#include "server/Stats.h"

#include <nlohmann/json.hpp>

namespace rl::server {

std::string Stats::ToJson() const {
    nlohmann::ordered_json j;
    j["connections"] = {{"opened", connectionsOpened}, {"accepted", connectionsAccepted}, {"peak", connectionsPeak}};
    j["rooms"] = {{"created", roomsCreated}, {"peak", roomsPeak}};
    j["messagesReceived"] = messagesReceived;
    j["messagesRelayed"] = messagesRelayed;
    j["droppedByKind"] = droppedByKind;
    j["deniedByCause"] = deniedByCause;
    j["cutOffByCause"] = cutOffByCause;
    return j.dump(2) + "\n";
}

}  // namespace rl::server
