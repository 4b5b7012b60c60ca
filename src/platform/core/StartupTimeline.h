#pragma once
// Where a run's start-up time goes: named phases from launch to the first frame a player can
// use, each ending where the next begins, plus parts measured inside them (content files read
// while the scene was being built). `--profile` prints it at exit.
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace rl {

class StartupTimeline {
public:
    using Clock = std::chrono::steady_clock;

    struct Phase {
        std::string name;
        double ms = 0.0;
        bool inside = false;  // a part of the phases around it, not a phase of its own
    };

    explicit StartupTimeline(Clock::time_point launched = Clock::now()) : launched_(launched), last_(launched) {}

    // Ends the phase that ran since the previous mark (or launch) and names it.
    void Mark(std::string_view phase);
    // Notes a part measured elsewhere that lies within the phases (it adds nothing to the total).
    void Note(std::string_view part, double ms);
    // Stops the clock: the first usable frame is up. Later marks are ignored.
    void Finish(std::string_view lastPhase);

    bool finished() const { return finished_; }
    Clock::time_point launched() const { return launched_; }
    double totalMs() const { return total_; }
    const std::vector<Phase>& phases() const { return phases_; }
    // "content 12 ms, scene 40 ms (of which content files 9 ms), ...; total 280 ms"
    std::string Summary() const;

private:
    Clock::time_point launched_;
    Clock::time_point last_;
    std::vector<Phase> phases_;
    double total_ = 0.0;
    bool finished_ = false;
};

}  // namespace rl
