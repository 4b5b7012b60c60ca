#pragma once
// Collects per-frame times and reports their median and 99th percentile.
#include <string>
#include <vector>

#include "platform/core/CpuTime.h"

namespace rl {

class FrameProfiler {
public:
    void Add(double milliseconds) {
        samples_.push_back(milliseconds);
        total_ += milliseconds;
    }
    int count() const { return int(samples_.size()); }
    double total() const { return total_; }
    // Nearest-rank percentile (0..100) of the samples; 0 when there are none.
    double Percentile(double percent) const;
    double Median() const { return Percentile(50.0); }
    // "median 2.41 ms, 99th percentile 4.02 ms over 600 frames"
    std::string Summary() const;

private:
    std::vector<double> samples_;
    double total_ = 0.0;
};

}  // namespace rl
