// The dyno panel: its step clock, the bounded charts, clear, the three buttons and the keys,
// and the live samples of a bike.
#include <gtest/gtest.h>

#include <memory>

#include "physics/XeController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/Templates.h"
#include "platform/input/Input.h"
#include "platform/ui/LineChart.h"
#include "presentation/DynoGraphManager.h"

namespace rl {
namespace {

// Drives the dyno panel in a bare scene, one 1/60 s tick at a time, with a switched-off bike whose
// readings the tests set by hand. While recording, each time the delay runs out the panel asks
// `sampleSource` for a bike, adds its force and speed to the two charts and moves the chart
// position on. Buttons and keys start, pause and clear this. The resource and template stores are
// shared between tests, so they are emptied before and after each one.
class DynoGraph : public ::testing::Test {
protected:
    void SetUp() override {
        Resources::Clear();
        Templates::Clear();
        dyno_ = DynoGraphManager::EnsureIn(scene_);
        ASSERT_NE(dyno_, nullptr);
        ASSERT_NE(dyno_->ForceChart, nullptr);
        ASSERT_NE(dyno_->SpeedChart, nullptr);
        // Only its readings are charted: the bike stays switched off, with no body to drive.
        GameObject& bike = scene_.CreateGameObject("Bike");
        bike.SetActive(false);
        bike_ = &bike.AddComponent<XeController>();
        dyno_->sampleSource = [this] { return bike_; };
        // Lets the components start without any time passing on the clock.
        scene_.Tick(0.f);
    }
    void TearDown() override {
        Resources::Clear();
        Templates::Clear();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) scene_.Tick(kFrame);
    }
    // Holds the key for one frame and releases it in the next, so that a second call counts as a
    // new press. Both ticks also advance the recording clock.
    void Key(KeyCode key) {
        scene_.System<Input>().ReportKey(key, true);
        scene_.Tick(kFrame);
        scene_.System<Input>().ReportKey(key, false);
        scene_.Tick(kFrame);
    }
    // Looks at the whole parent chain, so a button inside a closed panel counts as hidden.
    bool Shown(GameObject* o) const { return o && o->activeInHierarchy(); }
    int Points(LineChart* chart) const { return chart->data(0)->EntryCount(); }

    static constexpr float kFrame = 1.f / 60.f;
    Scene scene_;
    DynoGraphManager* dyno_ = nullptr;
    XeController* bike_ = nullptr;
};

TEST_F(DynoGraph, StartsHiddenAndPausedThenShowsTheButtonsOfItsState) {
    EXPECT_FALSE(Shown(dyno_->GraphPannel));
    dyno_->OpenDynoGraph();
    EXPECT_TRUE(Shown(dyno_->GraphPannel));
    EXPECT_TRUE(Shown(dyno_->StartButton));
    EXPECT_TRUE(Shown(dyno_->ClearButton));
    EXPECT_FALSE(Shown(dyno_->PauseButton));
    dyno_->OnStartRecord();
    EXPECT_FALSE(Shown(dyno_->StartButton));
    EXPECT_FALSE(Shown(dyno_->ClearButton));
    EXPECT_TRUE(Shown(dyno_->PauseButton));
    dyno_->CloseDynoGraph();
    EXPECT_FALSE(Shown(dyno_->GraphPannel));
}

TEST_F(DynoGraph, EachStepOfTheClockAddsOneSampleOfTheBikeAtTheCurrentPosition) {
    dyno_->RecordDelayTime = 0.05f;
    // The panel was never opened: sampling depends on recording, not on the graph being visible.
    dyno_->OnStartRecord();
    bike_->currentForce = 1200.f;
    bike_->currentSpeed = 30.f;
    Frames(1);  // the clock starts empty: a step at once
    ASSERT_EQ(Points(dyno_->ForceChart), 1);
    EXPECT_EQ(dyno_->ForceChart->data(0)->entries()[0], (ChartEntry{0.f, 1200.f}));
    EXPECT_EQ(dyno_->SpeedChart->data(0)->entries()[0], (ChartEntry{0.f, 30.f}));
    // The sample is placed first and the position moved afterwards, which is why the first point
    // sits at 0.
    EXPECT_FLOAT_EQ(dyno_->currentChartPosition, DynoGraphManager::kChartStep);
    Frames(59);
    const int steps = Points(dyno_->ForceChart);
    // The 60 frames last one second. A delay of 0.05 is three frames, giving about 20 steps, or 15
    // if each takes one frame more; the bounds allow both.
    EXPECT_GE(steps, 12);  // about one step per delay plus the frame that finds the clock run out
    EXPECT_LE(steps, 21);
    EXPECT_FLOAT_EQ(dyno_->ForceChart->data(0)->entries().back().x, DynoGraphManager::kChartStep * float(steps - 1));
    dyno_->OnPauseRecord();
    Frames(30);
    EXPECT_EQ(Points(dyno_->ForceChart), steps);
}

TEST_F(DynoGraph, AFullChartDropsItsOldestPoint) {
    for (int bound : {1, 3, 10}) {
        SCOPED_TRACE(bound);
        DynoGraphManager::ClearChart(dyno_->ForceChart);
        // Despite its name this is a count of points: with 1 the chart keeps one point.
        dyno_->MaxChartIndex = bound;
        for (int i = 0; i < bound + 4; ++i) {
            dyno_->currentChartPosition = float(i);
            dyno_->SetChart(dyno_->ForceChart, float(i) * 10.f);
            EXPECT_EQ(Points(dyno_->ForceChart), std::min(i + 1, bound));
        }
        // Four points more than the bound were added, so 0 to 3 are gone. With a bound of 3,
        // points 0 to 6 go in and 4, 5 and 6 remain.
        EXPECT_EQ(dyno_->ForceChart->data(0)->entries().front(), (ChartEntry{float(4), 40.f}));
        EXPECT_TRUE(dyno_->ForceChart->dirty());
    }
}

TEST_F(DynoGraph, ClearEmptiesBothChartsAndResetsPositionAndClock) {
    dyno_->RecordDelayTime = 0.2f;
    dyno_->OpenDynoGraph();
    dyno_->OnStartRecord();
    Frames(40);
    dyno_->OnPauseRecord();
    ASSERT_GT(Points(dyno_->SpeedChart), 0);
    dyno_->OnClearRecord();
    EXPECT_EQ(Points(dyno_->ForceChart), 0);
    EXPECT_EQ(Points(dyno_->SpeedChart), 0);
    EXPECT_EQ(dyno_->currentChartPosition, 0.f);
    EXPECT_EQ(dyno_->currentTime, 0.2f);  // a full delay before the first new step
    EXPECT_FALSE(Shown(dyno_->ClearButton));
    dyno_->OnPauseRecord();  // the next refresh while not recording shows it again
    EXPECT_TRUE(Shown(dyno_->ClearButton));
    dyno_->OnStartRecord();
    Frames(1);
    // One frame takes only 1/60 s off the 0.2 s delay, unlike a first start, where the clock is
    // already empty.
    EXPECT_EQ(Points(dyno_->ForceChart), 0);  // the clock counts down first
}

TEST_F(DynoGraph, KeypadEnterTogglesRecordingAndClearOnlyWorksWhilePaused) {
    dyno_->OpenDynoGraph();
    Key(KeyCode::KeypadEnter);
    EXPECT_TRUE(dyno_->isRecording);
    EXPECT_TRUE(Shown(dyno_->PauseButton));
    Key(KeyCode::Clear);  // ignored while recording
    // Shows that the key was ignored and also that there is something for the next clear to
    // remove.
    EXPECT_GT(Points(dyno_->ForceChart), 0);
    Key(KeyCode::KeypadEnter);
    EXPECT_FALSE(dyno_->isRecording);
    Key(KeyCode::Clear);
    EXPECT_EQ(Points(dyno_->ForceChart), 0);
    EXPECT_EQ(dyno_->currentChartPosition, 0.f);
}

TEST_F(DynoGraph, WithoutABikeTheClockRunsAndNothingIsAdded) {
    dyno_->sampleSource = [] { return static_cast<XeController*>(nullptr); };
    dyno_->OnStartRecord();
    Frames(30);
    // The position moves on even with no bike, so time without a bike leaves a gap in the chart.
    EXPECT_GT(dyno_->currentChartPosition, 0.f);
    EXPECT_EQ(Points(dyno_->ForceChart), 0);
}

TEST_F(DynoGraph, OpenWithRaceWaitsForABikeThenOpensAndRecords) {
    XeController* bike = nullptr;
    // Captured by reference, so assigning `bike` later makes it appear to the panel between two
    // frames.
    dyno_->sampleSource = [&] { return bike; };
    dyno_->openWithRace = true;
    Frames(5);
    EXPECT_FALSE(Shown(dyno_->GraphPannel));
    bike = bike_;
    // A single frame is enough both to open the panel and to start recording.
    Frames(1);
    EXPECT_TRUE(Shown(dyno_->GraphPannel));
    EXPECT_TRUE(dyno_->isRecording);
}

}  // namespace
}  // namespace rl
