/*
 * Turns the collected frame times into percentiles and a one-line text, sorting a copy on each
 * request so the samples stay in arrival order.
 */
#include "platform/window/FrameProfiler.h"

#include <algorithm>
#include <cmath>

#include "platform/core/NumberText.h"

namespace rl {

double FrameProfiler::Percentile(double percent) const {
    if (samples_.empty()) return 0.0;
    std::vector<double> sorted = samples_;
    std::sort(sorted.begin(), sorted.end());
    const double p = std::clamp(percent, 0.0, 100.0);
    // Ranks count from 1: of 4 samples, percent 50 gives rank 2, index 1; percent 0 is raised to
    // rank 1.
    const size_t rank = size_t(std::max(1.0, std::ceil(p / 100.0 * double(sorted.size()))));
    return sorted[std::min(rank, sorted.size()) - 1];
}

std::string FrameProfiler::Summary() const {
    return "median " + FormatFixed(Median(), 2) + " ms, 99th percentile " + FormatFixed(Percentile(99.0), 2) +
           " ms over " + std::to_string(count()) + " frames";
}


}  // namespace rl
