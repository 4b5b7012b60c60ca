#pragma once
// One line of a chart: its (x, y) entries in the order they were added.
#include <string>
#include <vector>

#include "platform/core/Types.h"

namespace rl {

struct ChartEntry {
    float x = 0.f;
    float y = 0.f;
    bool operator==(const ChartEntry&) const = default;
};

class LineDataSet {
public:
    std::string label;
    Vec4 color{1.f, 0.52f, 0.f, 1.f};

    int EntryCount() const { return int(entries_.size()); }
    const std::vector<ChartEntry>& entries() const { return entries_; }
    void AddEntry(ChartEntry entry) { entries_.push_back(entry); }
    // False when there was none.
    bool RemoveFirst();
    void Clear() { entries_.clear(); }

    template <class V>
    void Fields(V& v) {
        v("label", label);
        v("color", color);
    }

private:
    std::vector<ChartEntry> entries_;
};

}  // namespace rl
