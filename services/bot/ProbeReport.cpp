/*
 * Collects the checks of one scenario and renders them as JSON or as one text line per check. Both
 * renderings take their verdict from passed(), the same call main turns into the exit code.
 */
#include "Probe.h"

namespace rl::bot {

bool ProbeReport::Check(const std::string& name, bool ok, const std::string& detail) {
    checks_.push_back({name, ok, detail});
    return ok;
}

bool ProbeReport::passed() const {
    if (checks_.empty()) return false;  // a scenario that checked nothing proved nothing
    for (const Entry& e : checks_)
        if (!e.ok) return false;
    return true;
}

nlohmann::ordered_json ProbeReport::ToJson() const {
    nlohmann::ordered_json out;
    out["scenario"] = scenario_;
    out["ok"] = passed();
    // ordered_json keeps its members in a vector, so adding a key to out could move this array;
    // metrics goes in after the loop has finished with the reference.
    auto& checks = out["checks"] = nlohmann::ordered_json::array();
    for (const Entry& e : checks_) {
        nlohmann::ordered_json c;
        c["name"] = e.name;
        c["ok"] = e.ok;
        if (!e.detail.empty()) c["detail"] = e.detail;
        checks.push_back(std::move(c));
    }
    out["metrics"] = metrics_;
    return out;
}

std::string ProbeReport::ToText() const {
    std::string out;
    for (const Entry& e : checks_)
        out += std::string(e.ok ? "ok   " : "FAIL ") + e.name + (e.detail.empty() ? "" : " (" + e.detail + ")") + "\n";
    out += scenario_ + (passed() ? ": passed" : ": FAILED") + "\n";
    return out;
}

}  // namespace rl::bot
