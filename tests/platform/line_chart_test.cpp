// The line chart: its axes follow the data only when marked dirty, with round upper ends.
#include <gtest/gtest.h>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/ui/LineChart.h"
#include "platform/ui/Text.h"

namespace rl {
namespace {

TEST(LineChart, NiceCeilingRoundsUpToOneTwoOrFiveTimesAPowerOfTen) {
    struct Case {
        float v, nice;
    };
    for (Case c : {Case{0.f, 0.f}, Case{-3.f, 0.f}, Case{0.3f, 0.5f}, Case{1.f, 1.f}, Case{1.2f, 2.f}, Case{3.f, 5.f},
                   Case{7.f, 10.f}, Case{175.f, 200.f}, Case{4820.f, 5000.f}, Case{5000.f, 5000.f}, Case{20001.f, 50000.f}}) {
        SCOPED_TRACE(c.v);
        EXPECT_FLOAT_EQ(LineChart::NiceCeiling(c.v), c.nice);
    }
}

TEST(LineChart, RangesAndLabelsFollowTheDataOnlyWhenMarkedDirty) {
    Scene scene;
    GameObject& o = scene.CreateGameObject("Chart");
    LineChart& chart = o.AddComponent<LineChart>();
    Text& top = scene.CreateGameObject("Top").AddComponent<Text>();
    Text& last = scene.CreateGameObject("Last").AddComponent<Text>();
    chart.yMaxLabel = &top;
    chart.lastValueLabel = &last;
    chart.yUnit = " N";
    chart.minimumYSpan = 10.f;
    chart.Refresh();
    EXPECT_EQ(chart.range().yMax, 10.f);  // empty: the smallest span
    EXPECT_EQ(last.text, "-");

    LineDataSet& set = *chart.data(0);
    set.AddEntry({0.f, 1500.f});
    set.AddEntry({0.5f, 4100.f});
    chart.Refresh();
    EXPECT_EQ(chart.range().yMax, 10.f);  // not marked: nothing moved
    chart.NotifyDataSetChanged();
    scene.Tick(1.f / 60.f);  // the chart refreshes itself after the frame
    EXPECT_FALSE(chart.dirty());
    EXPECT_EQ(chart.range().yMax, 5000.f);
    EXPECT_EQ(chart.range().yMin, 0.f);
    EXPECT_EQ(chart.range().xMin, 0.f);
    EXPECT_EQ(chart.range().xMax, 1.f);  // at least the smallest x span
    EXPECT_EQ(top.text, "5000 N");
    EXPECT_EQ(last.text, "4100 N");

    set.AddEntry({2.f, -30.f});
    chart.NotifyDataSetChanged();
    chart.Refresh();
    EXPECT_EQ(chart.range().yMin, -50.f);
    EXPECT_EQ(chart.range().xMax, 2.f);
    EXPECT_EQ(chart.data(1), nullptr);
}

}  // namespace
}  // namespace rl
