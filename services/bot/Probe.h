#pragma once
// A probe scenario: steps against a running revline-server, each ending in a named check.
// The report lists every check; the bot exits non-zero when any failed.
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/net/RoomServiceSettingsSO.h"

namespace rl::bot {

struct ProbeOptions {
    ServerAddress server;
    int clients = 0;       // scenario-specific crowd size; 0: the scenario's default
    int roundTrips = 0;    // abuse: honest round trips; 0: the default
    double seconds = 0.0;  // time limit of waiting steps; 0: the default
};

class ProbeReport {
public:
    explicit ProbeReport(std::string scenario) : scenario_(std::move(scenario)) {}
    // Records one check; returns `ok` so a scenario can stop when a later step needs it.
    bool Check(const std::string& name, bool ok, const std::string& detail = {});
    void Metric(const std::string& name, nlohmann::ordered_json value) { metrics_[name] = std::move(value); }
    bool passed() const;
    nlohmann::ordered_json ToJson() const;
    std::string ToText() const;

private:
    struct Entry {
        std::string name;
        bool ok;
        std::string detail;
    };
    std::string scenario_;
    std::vector<Entry> checks_;
    nlohmann::ordered_json metrics_ = nlohmann::ordered_json::object();
};

using Scenario = std::function<void(const ProbeOptions&, ProbeReport&)>;

void ProbeRooms(const ProbeOptions& options, ProbeReport& report);
void ProbeOrder(const ProbeOptions& options, ProbeReport& report);
void ProbeAcl(const ProbeOptions& options, ProbeReport& report);
void ProbeChat(const ProbeOptions& options, ProbeReport& report);
void ProbeAbuse(const ProbeOptions& options, ProbeReport& report);

}  // namespace rl::bot
