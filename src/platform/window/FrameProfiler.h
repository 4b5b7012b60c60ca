#pragma once
// Collects per-frame times and reports their median and 99th percentile.
#include <string>
#include <vector>

namespace rl {

class FrameProfiler {
public:
    void Add(double milliseconds) { samples_.push_back(milliseconds); }
    int count() const { return int(samples_.size()); }
    // Nearest-rank percentile (0..100) of the samples; 0 when there are none.
    double Percentile(double percent) const;
    double Median() const { return Percentile(50.0); }
    // "median 2.41 ms, 99th percentile 4.02 ms over 600 frames"
    std::string Summary() const;

private:
    std::vector<double> samples_;
};

}  // namespace rl
