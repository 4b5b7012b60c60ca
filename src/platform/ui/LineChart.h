#pragma once
// A line chart on its rectangle: a grid, one line per data set and axis labels. Changing the
// data does nothing until the chart is marked dirty; then, before the next picture, it works
// out its axis ranges and label texts again. The y range starts at zero (or below, for
// negative values) and grows to a round number above the highest value.
#include <string>
#include <vector>

#include "platform/ui/Graphic.h"
#include "platform/ui/LineDataSet.h"

namespace rl {

class Text;

struct ChartRange {
    float xMin = 0.f, xMax = 1.f, yMin = 0.f, yMax = 1.f;
};

class LineChart : public Graphic {
    RL_COMPONENT(LineChart)
public:
    std::vector<LineDataSet> dataSets{LineDataSet{}};
    Vec4 gridColor{1.f, 1.f, 1.f, 0.12f};
    float lineWidth = 3.f;
    int gridLines = 4;          // horizontal divisions
    float minimumYSpan = 1.f;   // the y axis never shows less than this
    float minimumXSpan = 1.f;   // nor the x axis
    float xLabelScale = 1.f;    // x labels show x times this (chart positions as seconds)
    std::string xUnit;
    std::string yUnit;
    // Optional labels the chart writes: the axis ends and the newest value.
    Text* yMaxLabel = nullptr;
    Text* yMinLabel = nullptr;
    Text* xMinLabel = nullptr;
    Text* xMaxLabel = nullptr;
    Text* lastValueLabel = nullptr;

    LineDataSet* data(int index = 0);
    // Redraw from the data at the next picture.
    void NotifyDataSetChanged() { dirty_ = true; }
    bool dirty() const { return dirty_; }
    const ChartRange& range() const { return range_; }
    // Recomputes now if dirty (the chart does this itself after every frame).
    void Refresh();

    void LateUpdate() override { Refresh(); }
    void Draw(UiDrawContext& context) override;

    template <class V>
    void Fields(V& v) {
        GraphicFields(v);
        v("dataSets", dataSets);
        v("gridColor", gridColor);
        v("lineWidth", lineWidth);
        v("gridLines", gridLines);
        v("minimumYSpan", minimumYSpan);
        v("minimumXSpan", minimumXSpan);
        v("xLabelScale", xLabelScale);
        v("xUnit", xUnit);
        v("yUnit", yUnit);
        v("yMaxLabel", yMaxLabel);
        v("yMinLabel", yMinLabel);
        v("xMinLabel", xMinLabel);
        v("xMaxLabel", xMaxLabel);
        v("lastValueLabel", lastValueLabel);
    }

    // A round number at or above v (1, 2 or 5 times a power of ten).
    static float NiceCeiling(float v);

private:
    void Segment(UiDrawContext& context, Vec2 a, Vec2 b, float width, Vec4 color) const;
    Vec2 ToLocal(const UiRect& plot, ChartEntry e) const;

    ChartRange range_;
    bool dirty_ = true;
};

}  // namespace rl
