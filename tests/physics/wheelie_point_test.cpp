// Wheelie scoring: the points flow, the combo ladder, the combo panel calls, the reward
// curve and the shipped tuning.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "physics/WheeliePointCaculate.h"
#include "physics/WheeliePointRewardSO.h"
#include "platform/core/Curve.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/json/FieldIO.h"
#include "race/WheelieComboView.h"
#include "support/ContentFixture.h"
#include "support/TempFolder.h"

namespace rl {
namespace {

// Wheelie scoring is run the way a race runs it: each scene tick lets a stub rider pass its
// wheelie flag, speed and angle to WheeliePointCaculate, which adds to a race total and a combo
// and calls the panel view. The view writes those calls to a journal, so tests can check their
// order as well as the scores. Settings come from Resources on the first tick, so a test has to
// put them there before it ticks. The later tests load the settings from JSON and then hold the
// shipped tuning to broad limits.
constexpr float kFrame = 0.25f;  // exact in binary, so unit-curve sums compare exactly

// One call to the panel. Open and Close carry no numbers, so their entries keep the zero defaults.
struct ViewCall {
    std::string kind;  // "Set", "Open" or "Close"
    int count = 0;
    float life = 0.f;
    float scale = 0.f;
};
using ViewJournal = std::vector<ViewCall>;

// Writes into a journal that outlives it, so calls made after it is gone would show.
class RecordingComboView : public WheelieComboView {
public:
    explicit RecordingComboView(ViewJournal& journal) : journal_(journal) {}
    void Set_GamePlay_WheelieComboUI(int count, float lifeValue, float scaleValue) override {
        journal_.push_back({"Set", count, lifeValue, scaleValue});
    }
    void Open_GamePlay_WheelieCombo() override { journal_.push_back({"Open"}); }
    void Close_GamePlay_WheelieCombo() override { journal_.push_back({"Close"}); }

private:
    ViewJournal& journal_;
};

// Passing the journal size taken earlier as `from` leaves out calls that belong to earlier frames.
std::vector<std::string> Kinds(const ViewJournal& journal, size_t from = 0) {
    std::vector<std::string> out;
    for (size_t i = from; i < journal.size(); ++i) out.push_back(journal[i].kind);
    return out;
}

// Stands in for the rider controller, which feeds scoring from its Update.
class RiderStub : public Component {
public:
    explicit RiderStub(WheeliePointCaculate& scoring) : scoring_(scoring) {}
    bool isWheelie = false;
    float speed = 0.f;
    float angle = 0.f;
    // Scoring is called on every tick, wheelie or not, because a call with the flag false is what
    // ends a running combo.
    void Update() override { scoring_.UpdateWheeliePoint(isWheelie, speed, angle); }

private:
    WheeliePointCaculate& scoring_;
};

// Scoring in a scene whose content folder is empty: only assets put in code exist.
class WheelieScoring : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder is switched before the cache is cleared, so nothing loaded from the game's
        // own content can answer a later lookup.
        SetContentFolder(content.path());
        Resources::Clear();
        scoring.SetComboView(&view);
    }
    void TearDown() override {
        Resources::Clear();
        SetContentFolder({});
    }

    // Unit curves and one point per second per km/h: a frame earns speed × multiplier × kFrame.
    static void UseLevels(std::vector<WheelieComboLevel> levels) {
        // At the default 100 km/h and a multiplier of 1, a frame earns 100 × 1 × 0.25 = 25 points,
        // the unit behind most sums below. The zero reward curve plays no part in them.
        Resources::Put(WheeliePointRewardSO::kPath,
                       std::make_shared<WheeliePointRewardSO>(1.f, Curve::Constant(1.f), Curve::Constant(1.f),
                                                              std::move(levels), Curve::Constant(0.f)));
    }
    // The stub's fields are set before the tick, so the Update inside that tick already sees them.
    void Frame(bool wheelie, float speed = 100.f, float angle = 20.f, float seconds = kFrame) {
        rider.isWheelie = wheelie;
        rider.speed = speed;
        rider.angle = angle;
        scene.Tick(seconds);
    }
    void Wheel(int frames, float speed = 100.f) {
        for (int i = 0; i < frames; ++i) Frame(true, speed);
    }
    int Opens() const { return int(std::count_if(journal.begin(), journal.end(), [](auto& c) { return c.kind == "Open"; })); }

    test::TempFolder content;
    // Members are built in this order and destroyed in reverse: the view needs the journal, the
    // components need the scene, and the stub needs the scoring. The scene also goes before the
    // view that its scoring points to.
    ViewJournal journal;
    RecordingComboView view{journal};
    Scene scene;
    GameObject& object = scene.CreateGameObject("rider");
    WheeliePointCaculate& scoring = object.AddComponent<WheeliePointCaculate>();
    RiderStub& rider = object.AddComponent<RiderStub>(scoring);
};

TEST_F(WheelieScoring, OneLevelNeverLevelsUpAndNeverOpensThePanel) {
    UseLevels({{50.f, 3.f}});
    Wheel(8);  // 75 a frame, far past the only threshold
    EXPECT_EQ(scoring.Out_wheeliePoint(), 600.f);
    EXPECT_EQ(scoring.ComboPoint(), 600.f);
    EXPECT_EQ(scoring.ComboLevel(), 0);
    EXPECT_EQ(scoring.ComboScaleValue(), 3.f);
    // Combo life is the combo over the level's threshold, 600 / 50 = 12, and is not capped at 1.
    EXPECT_FLOAT_EQ(scoring.ComboLife(), 12.f);
    EXPECT_EQ(Kinds(journal), std::vector<std::string>(8, "Set"));
}

// The baseline is 1 × 100 × (20 / 50) × (100 / 100) × 1 × 0.25 = 10. Speed counts twice, directly
// and through its curve, so 150 km/h gives 150 × 0.4 × 1.5 × 0.25 = 22.5. The single level with a
// huge threshold keeps the multiplier fixed.
TEST_F(WheelieScoring, FlowMultipliesSpeedCurvesMultiplierAndFrameTime) {
    struct Row {
        const char* what;
        float perSpeed, speed, angle, scale, seconds, expected;
    };
    // Angle factor = angle / 50, speed factor = speed / 100: feeding either curve the other's
    // input changes the result.
    const Row rows[] = {
        {"baseline", 1.f, 100.f, 20.f, 1.f, 0.25f, 10.f},
        {"points per speed", 2.f, 100.f, 20.f, 1.f, 0.25f, 20.f},
        {"faster", 1.f, 150.f, 20.f, 1.f, 0.25f, 22.5f},
        {"steeper", 1.f, 100.f, 40.f, 1.f, 0.25f, 20.f},
        {"level multiplier", 1.f, 100.f, 20.f, 3.f, 0.25f, 30.f},
        {"shorter frame", 1.f, 100.f, 20.f, 1.f, 0.1f, 4.f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Resources::Clear();
        Resources::Put(WheeliePointRewardSO::kPath,
                       std::make_shared<WheeliePointRewardSO>(r.perSpeed, Curve::Linear(0.f, 0.f, 50.f, 1.f),
                                                              Curve::Linear(0.f, 0.f, 200.f, 2.f),
                                                              std::vector<WheelieComboLevel>{{1e6f, r.scale}},
                                                              Curve::Constant(0.f)));
        // A new scene for each row gives a scoring component that has not started yet, so it picks
        // up the row's own settings.
        Scene s;
        GameObject& o = s.CreateGameObject("rider");
        auto& w = o.AddComponent<WheeliePointCaculate>();
        auto& stub = o.AddComponent<RiderStub>(w);
        stub.isWheelie = true;
        stub.speed = r.speed;
        stub.angle = r.angle;
        s.Tick(r.seconds);
        // The tolerance scales with the expected value because factors such as 0.1 and 0.4 are not
        // exact in binary.
        EXPECT_NEAR(w.Out_wheeliePoint(), r.expected, r.expected * 1e-5f);
        EXPECT_NEAR(w.ComboPoint(), r.expected, r.expected * 1e-5f);
    }
}

TEST_F(WheelieScoring, StandingStillEarnsNothingWhileTheComboRuns) {
    UseLevels({{40.f, 1.f}, {100.f, 2.f}});
    Wheel(4, 0.f);
    EXPECT_EQ(scoring.Out_wheeliePoint(), 0.f);
    EXPECT_EQ(scoring.ComboPoint(), 0.f);
    // The combo runs on the wheelie flag alone; earning nothing does not end it, and the panel is
    // still updated each frame.
    EXPECT_TRUE(scoring.InWheelieCombo());
    EXPECT_EQ(Kinds(journal), std::vector<std::string>(4, "Set"));
    EXPECT_EQ(journal.back().life, 0.f);
}

TEST_F(WheelieScoring, LevelUpFrameEarnsTotalAtNewMultiplierAndComboAtOld) {
    UseLevels({{40.f, 1.f}, {1000.f, 2.f}, {1000.f, 4.f}});
    Frame(true);  // combo 25, total 25
    Frame(true);  // combo 50 at x1 crosses 40; the total earns 50 at x2
    EXPECT_EQ(scoring.Out_wheeliePoint(), 75.f);
    // The 10 points above the threshold of 40 are dropped, not carried into the next level.
    EXPECT_EQ(scoring.ComboPoint(), 0.f);
    EXPECT_EQ(scoring.ComboLevel(), 1);
    EXPECT_EQ(scoring.ComboScaleValue(), 2.f);
    // Index 1 skips the first frame's Set. A level-up sends Close and then Open, even when the
    // panel has not been opened before.
    ASSERT_EQ(Kinds(journal, 1), (std::vector<std::string>{"Set", "Close", "Open"}));
    // The panel is told the frame's state before the level changes: 50 of 40 at x1.
    EXPECT_EQ(journal[1].count, 0);
    EXPECT_FLOAT_EQ(journal[1].life, 1.25f);
    EXPECT_EQ(journal[1].scale, 1.f);

    Frame(true);
    EXPECT_EQ(scoring.ComboPoint(), 50.f);
    EXPECT_EQ(scoring.Out_wheeliePoint(), 125.f);
    EXPECT_EQ(journal.back().count, 1);
    // The new level measures against its own threshold: 50 of 1000.
    EXPECT_FLOAT_EQ(journal.back().life, 0.05f);
    EXPECT_EQ(journal.back().scale, 2.f);
}

TEST_F(WheelieScoring, PanelOpensOnlyOnLevelUpAndClosesWhenWheelingStops) {
    UseLevels({{60.f, 1.f}, {1000.f, 2.f}});
    Frame(false);  // no combo yet: nothing to close
    Wheel(3);      // 25, 50, 75: the third frame levels up
    Frame(false);
    Frame(false);  // already closed
    // A frame without a wheelie sends no Set. The first one after a combo sends a single Close,
    // and later ones send nothing because the combo is no longer running.
    EXPECT_EQ(Kinds(journal), (std::vector<std::string>{"Set", "Set", "Set", "Close", "Open", "Close"}));
    EXPECT_FALSE(scoring.InWheelieCombo());
}

TEST_F(WheelieScoring, RestartedWheelieBeginsAtLevelZeroButKeepsComboPoint) {
    UseLevels({{100.f, 1.f}, {1000.f, 2.f}});
    Wheel(2);  // combo 50 of 100
    Frame(false);
    Wheel(1);
    EXPECT_TRUE(scoring.InWheelieCombo());
    EXPECT_EQ(scoring.ComboLevel(), 0);
    // The 50 points from before the break stay, and the new frame adds 25, which is still short of
    // 100. Only the level starts over.
    EXPECT_EQ(scoring.ComboPoint(), 75.f);
    EXPECT_FLOAT_EQ(scoring.ComboLife(), 0.75f);
    EXPECT_EQ(scoring.Out_wheeliePoint(), 75.f);
    EXPECT_EQ(Opens(), 0);
}

TEST_F(WheelieScoring, LeftoverAtThresholdLevelsUpOnTheFirstFrameOfTheNextCombo) {
    UseLevels({{40.f, 1.f}, {1000.f, 2.f}});
    Wheel(3);  // 25, 50 → level 1, then 50 at x2: total 125
    Frame(false);
    // A stopped combo changes nothing but its running flag.
    EXPECT_EQ(scoring.ComboLevel(), 1);
    EXPECT_EQ(scoring.ComboScaleValue(), 2.f);
    EXPECT_EQ(scoring.ComboPoint(), 50.f);

    const size_t before = journal.size();
    Wheel(1);  // back at level 0 with 50 ≥ 40 already banked
    EXPECT_EQ(scoring.ComboLevel(), 1);
    EXPECT_EQ(scoring.ComboPoint(), 0.f);
    // The combo restarts at x1 and goes from 50 to 75, which passes 40, so the level rises within
    // the same frame and the total earns 50 at x2: 125 + 50.
    EXPECT_EQ(scoring.Out_wheeliePoint(), 175.f);
    ASSERT_EQ(Kinds(journal, before), (std::vector<std::string>{"Set", "Close", "Open"}));
    EXPECT_EQ(journal[before].count, 0);
    EXPECT_FLOAT_EQ(journal[before].life, 1.875f);  // 75 of 40
    EXPECT_EQ(journal[before].scale, 1.f);
}

TEST_F(WheelieScoring, LastLevelKeepsFillingPastAFullBar) {
    UseLevels({{25.f, 1.f}, {50.f, 2.f}});
    // The threshold is inclusive: 25 of 25 already levels up. The total therefore earns 50 on all
    // three frames, giving 150.
    Wheel(3);  // level 1 on the first frame, then 50 and 100 of 50
    EXPECT_EQ(scoring.ComboLevel(), 1);
    EXPECT_EQ(scoring.ComboPoint(), 100.f);
    EXPECT_FLOAT_EQ(scoring.ComboLife(), 2.f);
    EXPECT_EQ(scoring.Out_wheeliePoint(), 150.f);
    EXPECT_EQ(Opens(), 1);
}

TEST_F(WheelieScoring, ResetClearsTheRacePointsOnly) {
    UseLevels({{40.f, 1.f}, {1000.f, 2.f}});
    Wheel(3);
    // Before the reset the total is 125 and the combo 50 at level 1. Only the total goes to zero,
    // so the next frame still earns 50 at x2 for both.
    scoring.ResetWheeliePoint();
    EXPECT_EQ(scoring.Out_wheeliePoint(), 0.f);
    EXPECT_TRUE(scoring.InWheelieCombo());
    EXPECT_EQ(scoring.ComboLevel(), 1);
    EXPECT_EQ(scoring.ComboPoint(), 50.f);
    EXPECT_EQ(scoring.ComboScaleValue(), 2.f);
    EXPECT_FLOAT_EQ(scoring.ComboLife(), 0.05f);
    Wheel(1);
    EXPECT_EQ(scoring.Out_wheeliePoint(), 50.f);
    EXPECT_EQ(scoring.ComboPoint(), 100.f);
}

TEST_F(WheelieScoring, StartClearsPointsAndComboLeftInTheTemplate) {
    UseLevels({{40.f, 1.f}, {1000.f, 2.f}});
    const Json fields = {{"wheeliePoint", 500}, {"inWheelieCombo", true}};
    JsonReadContext ctx("rider template");
    FieldReader reader(fields, ctx);
    scoring.ReadFields(reader);
    // This proves the saved fields were really read; otherwise the zero checked after the tick
    // would show nothing.
    ASSERT_EQ(scoring.Out_wheeliePoint(), 500.f);
    // The first tick starts the component, which must clear the loaded state before the stub's
    // first update. A flag left true would put a Close in the journal.
    Frame(false);  // a running combo would be closed here
    EXPECT_EQ(scoring.Out_wheeliePoint(), 0.f);
    EXPECT_FALSE(scoring.InWheelieCombo());
    EXPECT_TRUE(journal.empty());
}

// A missing asset or an empty level list turns scoring off, with no points and no panel calls. A
// zero threshold is reported too, but scoring goes on. In each case the error is logged once, not
// once per frame.
TEST_F(WheelieScoring, ContentErrorsAreLoggedOnceAtStart) {
    struct Row {
        const char* what;
        bool put;  // false: the asset file is simply missing
        std::vector<WheelieComboLevel> levels;
        bool scores;
    };
    const Row rows[] = {
        {"missing asset", false, {}, false},
        {"no combo levels", true, {}, false},
        {"zero threshold", true, {{0.f, 1.f}, {100.f, 2.f}}, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Resources::Clear();
        if (r.put) UseLevels(r.levels);
        ViewJournal calls;
        RecordingComboView v(calls);
        Scene s;
        GameObject& o = s.CreateGameObject("rider");
        auto& w = o.AddComponent<WheeliePointCaculate>();
        auto& stub = o.AddComponent<RiderStub>(w);
        w.SetComboView(&v);
        // The capture begins after the components are added, so the one error it counts has to
        // come from the ticks that follow.
        LogCapture log;
        stub.isWheelie = true;
        stub.speed = 100.f;
        s.RunFrames(5, kFrame);
        // The closing tick without a wheelie checks that scoring which never ran does not send a
        // Close either.
        stub.isWheelie = false;
        s.Tick(kFrame);
        EXPECT_EQ(log.errorCount(), 1);
        EXPECT_TRUE(log.contains("WheeliePoint Combo and Reward SO"));
        EXPECT_EQ(w.Out_wheeliePoint() > 0.f, r.scores);
        EXPECT_EQ(calls.empty(), !r.scores);
    }
}

TEST_F(WheelieScoring, ScoresWithoutAViewAndDropsOneThatIsDestroyed) {
    UseLevels({{40.f, 1.f}, {1000.f, 2.f}});
    // This replaces the view set in SetUp, so the fixture's journal must stay empty until that
    // view is set again.
    scoring.SetComboView(nullptr);
    Wheel(2);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(scoring.Out_wheeliePoint(), 75.f);

    ViewJournal shortLived;
    auto screen = std::make_unique<RecordingComboView>(shortLived);
    scoring.SetComboView(screen.get());
    Wheel(1);
    EXPECT_EQ(shortLived.size(), 1u);
    // The combo is still running here, so the next frame would send a Close and the level-up after
    // it a Set, Close and Open. None may reach the destroyed view.
    screen.reset();
    Frame(false);
    Wheel(1);  // a level-up, with the view gone
    EXPECT_EQ(shortLived.size(), 1u);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(scoring.Out_wheeliePoint(), 175.f);

    scoring.SetComboView(&view);  // a new view picks up where it is
    Frame(false);
    // Close depends on whether a combo is running, not on what this view was told before, so it
    // arrives without an earlier Open.
    EXPECT_EQ(Kinds(journal), std::vector<std::string>{"Close"});
}

// --- the settings asset ------------------------------------------------------

using WheelieRewardSettings = test::ContentFixture;

// Each field has a different value, so two names swapped in the reader would show. A curve with
// one key has that key's value everywhere, so the input of 10 does not matter.
TEST_F(WheelieRewardSettings, FieldsAreReadByTheirNames) {
    WriteResource(WheeliePointRewardSO::kPath, R"({"$type":"WheeliePointRewardSO",
        "_wheeliePointPerSpeed":1.5,
        "_wheeliePointScaleOnAngle":{"keys":[{"time":0,"value":2}]},
        "_wheeliePointScaleOnSpeed":{"keys":[{"time":0,"value":3}]},
        "_wheelieComboLevels":[{"PointToNextLevel":10,"ScaleWheeliePointValue":1},
                               {"PointToNextLevel":30,"ScaleWheeliePointValue":2.5}],
        "rewardOn_WP":{"keys":[{"time":0,"value":4}]}})");
    LogCapture log;
    auto so = WheeliePointRewardSO::GetLocalFile();
    ASSERT_TRUE(so);
    EXPECT_EQ(log.errorCount(), 0);
    EXPECT_EQ(so->wheeliePointPerSpeed(), 1.5f);
    EXPECT_EQ(so->wheeliePointScaleOnAngle().Evaluate(10.f), 2.f);
    EXPECT_EQ(so->wheeliePointScaleOnSpeed().Evaluate(10.f), 3.f);
    EXPECT_EQ(so->getWheelieRewardCoin(10.f), 4.f);
    ASSERT_EQ(so->wheelieComboLevels().size(), 2u);
    EXPECT_EQ(so->wheelieComboLevels()[1].PointToNextLevel, 30.f);
    EXPECT_EQ(so->wheelieComboLevels()[1].ScaleWheeliePointValue, 2.5f);
}

TEST(WheelieRewardCoin, EvaluatesTheRewardCurveAtThePoints) {
    const Curve reward({{0.f, 0.f, 0.f, 0.f}, {1000.f, 100.f, 0.15f, 0.15f}, {3000.f, 400.f, 0.f, 0.f}});
    // The other curves are constants unlike the reward curve, so reading the wrong one shows.
    const WheeliePointRewardSO so(1.f, Curve::Constant(7.f), Curve::Constant(9.f), {{100.f, 1.f}}, reward);
    // The points lie below the first key, on keys, between them and past the last one, so the coin
    // value has to follow the curve outside its range too.
    for (float points : {-5.f, 0.f, 400.f, 1000.f, 2000.f, 3000.f, 9000.f}) {
        SCOPED_TRACE(points);
        EXPECT_EQ(so.getWheelieRewardCoin(points), reward.Evaluate(points));
    }
    // A fixed number at a key keeps the test from resting only on Curve agreeing with itself.
    EXPECT_EQ(so.getWheelieRewardCoin(1000.f), 100.f);
}

// --- the shipped tuning --------------------------------------------------------

class WheelieShippedContent : public ::testing::Test {
protected:
    void SetUp() override {
        SetContentFolder({});  // the game's own content folder
        Resources::Clear();
        LogCapture log;
        so = WheeliePointRewardSO::GetLocalFile();
        // The capture ends with SetUp, so the count is kept for the test that checks it.
        loadErrors = log.errorCount();
    }
    void TearDown() override { Resources::Clear(); }

    std::shared_ptr<WheeliePointRewardSO> so;
    int loadErrors = 0;
};

TEST_F(WheelieShippedContent, LoadsWithARisingLadderOfAtLeastFourLevels) {
    ASSERT_TRUE(so);
    EXPECT_EQ(loadErrors, 0);
    EXPECT_GT(so->wheeliePointPerSpeed(), 0.f);
    const auto& levels = so->wheelieComboLevels();
    ASSERT_GE(levels.size(), 4u);
    EXPECT_GE(levels[0].ScaleWheeliePointValue, 1.f);
    // With the strict rise checked below, a positive first threshold makes every threshold
    // positive.
    EXPECT_GT(levels[0].PointToNextLevel, 0.f);
    for (size_t i = 1; i < levels.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GT(levels[i].PointToNextLevel, levels[i - 1].PointToNextLevel);
        EXPECT_GT(levels[i].ScaleWheeliePointValue, levels[i - 1].ScaleWheeliePointValue);
    }
}

TEST_F(WheelieShippedContent, CurvesFavourControlledWheeliesAtSpeed) {
    ASSERT_TRUE(so);
    const Curve& angle = so->wheeliePointScaleOnAngle();
    float peakAngle = 0.f, peak = 0.f;
    for (float a = 0.f; a <= 90.f; a += 1.f) {
        // The strict comparison keeps the lowest angle when the peak is flat. The scan goes in
        // whole degrees, so the peak is only found to the nearest one.
        if (angle.Evaluate(a) > peak) {
            peak = angle.Evaluate(a);
            peakAngle = a;
        }
    }
    EXPECT_GE(peakAngle, 20.f);
    EXPECT_LE(peakAngle, 40.f);
    EXPECT_LT(angle.Evaluate(65.f), peak * 0.5f);  // on the edge of a fall
    EXPECT_LT(angle.Evaluate(6.f), peak * 0.5f);   // barely off the ground

    const Curve& speed = so->wheeliePointScaleOnSpeed();
    // Flat stretches are allowed, but a drop between two samples 5 km/h apart fails. The last pair
    // is 315 and 320.
    for (float v = 0.f; v < 320.f; v += 5.f) EXPECT_LE(speed.Evaluate(v), speed.Evaluate(v + 5.f)) << v;
    EXPECT_LT(speed.Evaluate(5.f), speed.Evaluate(200.f) * 0.1f);

    // More points must never pay fewer coins, checked in steps of 100 up to 10000 points.
    for (float p = 0.f; p < 10000.f; p += 100.f) EXPECT_LE(so->getWheelieRewardCoin(p), so->getWheelieRewardCoin(p + 100.f)) << p;
    EXPECT_LT(so->getWheelieRewardCoin(0.f), 1.f);  // no points, no whole coin
    // A million points is far beyond what the runs below may score, so this puts a ceiling on the
    // payout.
    EXPECT_LE(so->getWheelieRewardCoin(1e6f), 1000.f);
}

TEST_F(WheelieShippedContent, ARaceOfWheeliesPaysAModestBonus) {
    ASSERT_TRUE(so);
    struct Run {
        const char* what;
        float speed, angle, seconds;
        float minPoints, maxPoints;
    };
    // The ranges are wide so that the tuning can change without breaking the test, while a change
    // in scale still fails.
    const Run runs[] = {
        {"launch wheelie", 40.f, 25.f, 3.f, 10.f, 200.f},
        {"long wheelie at racing speed", 200.f, 30.f, 5.f, 1000.f, 4000.f},
    };
    for (const Run& r : runs) {
        SCOPED_TRACE(r.what);
        Scene s;
        GameObject& o = s.CreateGameObject("rider");
        auto& w = o.AddComponent<WheeliePointCaculate>();
        auto& stub = o.AddComponent<RiderStub>(w);
        stub.isWheelie = true;
        stub.speed = r.speed;
        stub.angle = r.angle;
        // The runs last 180 and 300 frames at 60 a second, enough for level-ups to count towards
        // the total. No view is set, as scoring does not need one.
        s.RunFrames(int(r.seconds * 60.f), 1.f / 60.f);
        EXPECT_GE(w.Out_wheeliePoint(), r.minPoints);
        EXPECT_LE(w.Out_wheeliePoint(), r.maxPoints);
        // The cast drops the fraction, so a reward below one coin pays nothing.
        const int coins = int(so->getWheelieRewardCoin(w.Out_wheeliePoint()));
        EXPECT_GE(coins, 0);
        EXPECT_LE(coins, 600);
    }
}

}  // namespace
}  // namespace rl
