/*
 * Turns the entries of several data sets into axis ranges, label texts and drawn quads. Refresh
 * scans the entries once the dirty flag is set and stores the result in range_; Draw maps entries
 * through that stored range with ToLocal and hands neighbouring pairs to Segment. Entries changed
 * without marking the chart dirty are therefore drawn against the old range, pinned to the plot's
 * edge where they fall outside it.
 */
#include "platform/ui/LineChart.h"

#include <algorithm>
#include <cmath>

#include "platform/core/NumberText.h"
#include "platform/json/FieldIO.h"
#include "platform/ui/FontCache.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

namespace rl {

bool LineDataSet::RemoveFirst() {
    if (entries_.empty()) return false;
    entries_.erase(entries_.begin());
    return true;
}

LineDataSet* LineChart::data(int index) {
    // The pointer goes into the dataSets vector, so adding or removing sets can leave it dangling.
    if (index < 0 || index >= int(dataSets.size())) return nullptr;
    return &dataSets[size_t(index)];
}

float LineChart::NiceCeiling(float v) {
    // Written as a negated test so that NaN ends up here too, along with zero and negative values.
    if (!(v > 0.f) || !std::isfinite(v)) return 0.f;
    const float power = std::pow(10.f, std::floor(std::log10(v)));
    // For 37 the power is 10, so 10 and 20 are too small and 50 is returned. The tiny tolerance
    // keeps a value that rounding pushed just over a step from jumping to the next one.
    for (float step : {1.f, 2.f, 5.f, 10.f})
        if (v <= step * power * (1.f + 1e-6f)) return step * power;
    return 10.f * power;
}

void LineChart::Refresh() {
    if (!dirty_) return;
    dirty_ = false;
    bool any = false;
    float xMin = 0.f, xMax = 0.f, yLow = 0.f, yHigh = 0.f;
    const ChartEntry* newest = nullptr;
    for (const LineDataSet& set : dataSets)
        for (const ChartEntry& e : set.entries()) {
            if (!std::isfinite(e.x) || !std::isfinite(e.y)) continue;
            if (!any) xMin = xMax = e.x;
            any = true;
            xMin = std::min(xMin, e.x);
            xMax = std::max(xMax, e.x);
            // Both y limits start at 0, so zero stays in the range; x instead starts from the
            // first finite entry.
            yLow = std::min(yLow, e.y);
            yHigh = std::max(yHigh, e.y);
        }
    if (!dataSets.empty() && !dataSets.front().entries().empty()) newest = &dataSets.front().entries().back();
    range_.xMin = xMin;
    // ToLocal divides by these spans, so a minimum set to zero or below is replaced by 1e-6.
    range_.xMax = std::max(xMax, xMin + std::max(minimumXSpan, 1e-6f));
    // The negative side is rounded outwards by mirroring it: a lowest value of -3 gives -5.
    range_.yMin = yLow < 0.f ? -NiceCeiling(-yLow) : 0.f;
    range_.yMax = std::max(NiceCeiling(yHigh), range_.yMin + std::max(minimumYSpan, 1e-6f));
    // Asks for one decimal only for fractions below 10 in size: 2.5 keeps it, 12.5 does not.
    auto number = [](float v) { return FormatFixed(double(v), std::abs(v) < 10.f && v != std::floor(v) ? 1 : 0); };
    if (yMaxLabel) yMaxLabel->text = number(range_.yMax) + yUnit;
    if (yMinLabel) yMinLabel->text = number(range_.yMin) + yUnit;
    if (xMinLabel) xMinLabel->text = number(range_.xMin * xLabelScale) + xUnit;
    if (xMaxLabel) xMaxLabel->text = number(range_.xMax * xLabelScale) + xUnit;
    if (lastValueLabel) lastValueLabel->text = newest ? number(newest->y) + yUnit : std::string("-");
}

Vec2 LineChart::ToLocal(const UiRect& plot, ChartEntry e) const {
    const float tx = (e.x - range_.xMin) / (range_.xMax - range_.xMin);
    const float ty = (e.y - range_.yMin) / (range_.yMax - range_.yMin);
    return plot.min + Vec2(std::clamp(tx, 0.f, 1.f) * plot.size.x, std::clamp(ty, 0.f, 1.f) * plot.size.y);
}

// A straight piece of line as a quad turned along it, in the chart's local space.
void LineChart::Segment(UiDrawContext& ctx, Vec2 a, Vec2 b, float width, Vec4 color) const {
    const Vec2 d = b - a;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    if (length <= 1e-4f) return;
    const Vec2 u = d / length;
    // Columns: along the line, across it, the start point.
    const glm::mat3 along(glm::vec3(u.x, u.y, 0.f), glm::vec3(-u.y, u.x, 0.f), glm::vec3(a.x, a.y, 1.f));
    const float half = width * 0.5f;
    // The quad starts a quarter of the width before a and ends as far past b, so neighbouring
    // pieces overlap at the joints. With width 3 it runs from -0.75 to length + 0.75.
    ctx.list.Quad(UiDrawList::AtlasKey(0), ctx.node.frame.toScreen * along, UiRect{Vec2(-half * 0.5f, -half), Vec2(length + half, width)},
                  ctx.fonts.whiteUv(), ctx.Color(color), 1.f, half, ctx.clip());
}

void LineChart::Draw(UiDrawContext& ctx) {
    const UiFrame& frame = ctx.node.frame;
    const UiRect whiteUv = ctx.fonts.whiteUv();
    if (color.w > 0.f)
        ctx.list.Quad(UiDrawList::AtlasKey(0), frame.toScreen, frame.rect, whiteUv, ctx.Color(color), 1.f, 10.f, ctx.clip());
    const float inset = 8.f;
    UiRect plot{frame.rect.min + Vec2(inset), frame.rect.size - Vec2(2.f * inset)};
    // Too small for a plot; the background above has been drawn by then.
    if (plot.size.x <= 0.f || plot.size.y <= 0.f) return;
    const int lines = std::max(gridLines, 1);
    // Both ends get a line, so 4 divisions draw 5 lines. At least one division keeps the step
    // below from dividing by zero.
    for (int i = 0; i <= lines; ++i) {
        const float y = plot.min.y + plot.size.y * float(i) / float(lines);
        ctx.list.Quad(UiDrawList::AtlasKey(0), frame.toScreen, UiRect{Vec2(plot.min.x, y - 0.5f), Vec2(plot.size.x, 1.f)},
                      whiteUv, ctx.Color(gridColor), 1.f, 0.f, ctx.clip());
    }
    for (const LineDataSet& set : dataSets) {
        const auto& entries = set.entries();
        for (size_t i = 1; i < entries.size(); ++i)
            Segment(ctx, ToLocal(plot, entries[i - 1]), ToLocal(plot, entries[i]), lineWidth, set.color);
        // One entry makes no pair, so it shows as a short dash centred on its point.
        if (entries.size() == 1) {
            const Vec2 p = ToLocal(plot, entries[0]);
            Segment(ctx, p - Vec2(lineWidth, 0.f), p + Vec2(lineWidth, 0.f), lineWidth, set.color);
        }
    }
}

RL_REGISTER_COMPONENT(LineChart)

}  // namespace rl
