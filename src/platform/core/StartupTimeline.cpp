/*
 * Splits start-up into back-to-back phases by reading the clock at each mark, and formats them as
 * one line. Once Finish has run, later marks and notes are dropped.
 */
#include "platform/core/StartupTimeline.h"

#include "platform/core/NumberText.h"

namespace rl {

void StartupTimeline::Mark(std::string_view phase) {
    if (finished_) return;
    const Clock::time_point now = Clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - last_).count();
    // The next phase starts from this same reading, so phase times add up to total_ without gaps.
    last_ = now;
    total_ = std::chrono::duration<double, std::milli>(now - launched_).count();
    phases_.push_back({std::string(phase), ms, false});
}

void StartupTimeline::Note(std::string_view part, double ms) {
    if (finished_) return;
    phases_.push_back({std::string(part), ms, true});
}

void StartupTimeline::Finish(std::string_view lastPhase) {
    // Mark has to run before the flag is set, as it ignores calls once finished_ is true.
    Mark(lastPhase);
    finished_ = true;
}

std::string StartupTimeline::Summary() const {
    std::string text;
    for (const Phase& p : phases_) {
        if (p.inside) {
            text += " (of which " + p.name + " " + FormatFixed(p.ms, 0) + " ms)";
            continue;
        }
        if (!text.empty()) text += ", ";
        text += p.name + " " + FormatFixed(p.ms, 0) + " ms";
    }
    return text + (text.empty() ? "" : "; ") + "total " + FormatFixed(total_, 0) + " ms";
}

}  // namespace rl
