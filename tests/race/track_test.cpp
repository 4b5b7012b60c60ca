// Tracks: the finish line placed at the match distance, the time of day (sun and
// post-processing), the prop meshes at full detail, the crowd's delayed cheers and its
// laughing while the rider is down, and the four shipped track templates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "economy/DistanceSO.h"
#include "economy/InMatchInformationSO.h"
#include "economy/TrackSO.h"
#include "frontend/MusicSoundSO.h"
#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/Templates.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PostProcessVolume.h"
#include "presentation/GraphicSettingSO.h"
#include "race/CrowdGroup.h"
#include "race/DaytimeSettingSO.h"
#include "race/GameControllerSettingSO.h"
#include "race/MainLight.h"
#include "race/PlayerController.h"
#include "race/TrackItemSetting.h"
#include "support/ContentFixture.h"

namespace rl {
namespace {

constexpr float kFrame = 0.02f;  // one physics step per frame
// The names do double duty: the clips are registered under them, and a source's clip field is
// compared with them to see what it was given to play.
constexpr const char* kCheerA = "track test cheer a";
constexpr const char* kCheerB = "track test cheer b";

// A small track: the start line off the root, a finish line somewhere else on purpose,
// props, two stands with sources, one stand without, and the three volumes.
constexpr const char* kTestTrack = R"({
  "name": "Test Track",
  "components": [{"type": "TrackItemSetting",
    "MasterSpawnTransform": "Master Spawn", "OcSpawnTransform": "Oc Spawn",
    "VachXuatPhatTransform": "Start Line", "VachDichTransform": "Finish Line",
    "PropMesh": "Props", "crowdGroup": ["Stand A", "Stand B", "Empty Stand"],
    "morningPostVolume": "Morning Post", "noonPostVolume": "Noon Post", "afternoonPostVolume": "Afternoon Post"}],
  "children": [
    {"name": "Start Line", "position": {"x": 0, "y": 0, "z": 5}},
    {"name": "Finish Line", "position": {"x": 3, "y": 1, "z": 77}},
    {"name": "Master Spawn", "position": {"x": -1.6, "y": 0.32, "z": 3.6}},
    {"name": "Oc Spawn", "position": {"x": 1.6, "y": 0.32, "z": 3.6}},
    {"name": "Props", "children": [{"name": "Rock"}]},
    {"name": "Stand A", "components": [{"type": "CrowdGroup", "AudioSourceParent": "Stand A/Sources",
                                        "minPlayTime": 0.5, "maxPlayTime": 1.5}],
     "children": [{"name": "Sources", "children": [
       {"name": "S1", "components": [{"type": "AudioSource"}]},
       {"name": "S2", "components": [{"type": "AudioSource"}]},
       {"name": "Not A Source"},
       {"name": "S3", "components": [{"type": "AudioSource"}]}]}]},
    {"name": "Stand B", "components": [{"type": "CrowdGroup", "AudioSourceParent": "Stand B/Sources",
                                        "minPlayTime": 0.5, "maxPlayTime": 1.5}],
     "children": [{"name": "Sources", "children": [
       {"name": "S1", "components": [{"type": "AudioSource"}]},
       {"name": "S2", "components": [{"type": "AudioSource"}]}]}]},
    {"name": "Empty Stand", "components": [{"type": "CrowdGroup", "AudioSourceParent": "Empty Stand/Sources"}],
     "children": [{"name": "Sources"}]},
    {"name": "Morning Post", "components": [{"type": "PostProcessVolume"}]},
    {"name": "Noon Post", "components": [{"type": "PostProcessVolume"}]},
    {"name": "Afternoon Post", "components": [{"type": "PostProcessVolume"}]}
  ]
})";

// Keeps one settable copy of each asset a track reads, published through Resources, plus a scene
// holding the sun. A test edits the assets first, then spawns the template and ticks once, because
// the track takes its settings as it starts. GoogleTest builds a new fixture for each test, so
// these edits do not carry over to the next one.
class TrackTest : public test::ContentFixture {
protected:
    void SetUp() override {
        ContentFixture::SetUp();
        // A fixed seed gives the same sequence of random draws on each run, so checks on random
        // delays do not pass one time and fail the next.
        Random::InitState(2024);
        Put(match);
        // Valid indices are 0 to 2. The out-of-range test uses 3, the first one past the end, so
        // adding a distance here would quietly turn it into a valid index.
        distances->distanceItems = {{201.2f}, {402.5f}, {804.7f}};
        Put(distances);
        Put(controllerSetting);
        // The three colours and intensities all differ, so lighting the sun from the wrong time of
        // day cannot match the expected values by chance.
        daylight->morningLightSetting = {Vec4(1.f, 0.8f, 0.6f, 1.f), 1.5f};
        daylight->noonLightSetting = {Vec4(1.f, 1.f, 0.95f, 1.f), 2.5f};
        daylight->afternoonLightSetting = {Vec4(1.f, 0.6f, 0.3f, 1.f), 1.8f};
        Put(daylight);
        Put(graphics);
        sounds->CrowdReactionClips = {kCheerA, kCheerB};
        Put(sounds);
        // Long enough that a cheer is still playing when the test looks.
        AudioClip::Register(std::make_shared<AudioClip>(kCheerA, std::vector<float>(48000 * 10), 48000));
        // 480000 zero samples at 48000 a second make ten seconds of silence. The fall test looks
        // at most about 1.2 s into a cheer: 85 frames are 1.7 s, and the earliest cheer starts 0.5
        // s in.
        AudioClip::Register(std::make_shared<AudioClip>(kCheerB, std::vector<float>(48000 * 10), 48000));
        // Must be the same path that Spawn instantiates.
        WriteTemplate("Tracks/Test Track", kTestTrack);

        // The sun is in the scene before any track is spawned, so it is already there to be lit
        // when a track starts.
        GameObject& sunObject = scene.CreateGameObject("Sun");
        sun = &sunObject.AddComponent<Light>();
        sunObject.AddComponent<MainLight>();
    }

    template <class T>
    void Put(const std::shared_ptr<T>& asset) {
        // The key comes from the asset's own type, so there is one slot per type. The fixture
        // keeps the same pointer, which is how a change made to a member after this call still
        // reaches the code that loads the asset.
        Resources::Put(T::kPath, asset);
    }

    // Also points root at the new track. A test that spawns in a loop has to destroy the old root
    // first, since the next call overwrites the only handle to it. The returned reference lives as
    // long as that root.
    TrackItemSetting& Spawn(Vec3 at = Vec3(0.f)) {
        root = Templates::Instantiate(scene, "Tracks/Test Track", at, IdentityQuat());
        EXPECT_NE(root, nullptr);
        return *root->GetComponent<TrackItemSetting>();
    }
    // Needs a spawned track, because the stands are looked up by full path from the scene. Gives
    // five sources: three from Stand A, whose child without an AudioSource is passed over, and two
    // from Stand B.
    std::vector<AudioSource*> StandSources() const {
        std::vector<AudioSource*> out;
        for (const char* stand : {"Stand A", "Stand B"})
            for (AudioSource* s : scene.Find(std::string("Test Track/") + stand)->GetComponentsInChildren<AudioSource>())
                out.push_back(s);
        return out;
    }
    // Ranges from 0 to 5, with 5 meaning that both stands are cheering in full.
    int Playing() const {
        int n = 0;
        for (AudioSource* s : StandSources()) n += s->isPlaying() ? 1 : 0;
        return n;
    }
    // The offline rider the crowd watches. Kept asleep on an inactive object: only its fall
    // flag matters here.
    PlayerController& Rider() {
        GameObject& o = scene.CreateGameObject("Rider");
        // Switched off before the component is added, so the controller never gets a moment on an
        // active object in which it could wake.
        o.SetActive(false);
        return o.AddComponent<PlayerController>();
    }

    // The assets are declared before the scene. Members are destroyed in reverse order, so the
    // scene and its components go first while the assets still exist.
    std::shared_ptr<InMatchInformationSO> match = std::make_shared<InMatchInformationSO>();
    std::shared_ptr<DistanceSO> distances = std::make_shared<DistanceSO>();
    std::shared_ptr<GameControllerSettingSO> controllerSetting = std::make_shared<GameControllerSettingSO>();
    std::shared_ptr<DaytimeSettingSO> daylight = std::make_shared<DaytimeSettingSO>();
    std::shared_ptr<GraphicSettingSO> graphics = std::make_shared<GraphicSettingSO>();
    std::shared_ptr<MusicSoundSO> sounds = std::make_shared<MusicSoundSO>();
    Scene scene;
    // Neither pointer owns anything: both objects belong to the scene, and root goes stale once
    // its track is destroyed.
    Light* sun = nullptr;
    GameObject* root = nullptr;
};

// The path is relative to the given root, and a missing object gives null. Inactive objects have
// to be found too, because the daytime test looks up volumes that should be hidden.
GameObject* Find(GameObject* root, const char* path) {
    Transform* t = root->transform().Find(path);
    return t ? &t->gameObject() : nullptr;
}

TEST_F(TrackTest, FinishLineGoesStraightDownPlusZFromTheStartAtTheMatchDistance) {
    struct Case {
        int distanceIndex;
        float metterValue;
        Vec3 trackAt;
        // The listed distance times MetterValue: 804.7 * 0.5 = 402.35 for index 2, and 402.5 * 2 =
        // 805 for index 1.
        float expectedRun;  // finish z minus start z
    };
    const Case cases[] = {
        {1, 1.f, Vec3(0.f), 402.5f},                // the template's own 77 is overridden
        {0, 1.f, Vec3(12.f, 2.f, -40.f), 201.2f},   // wherever the track is spawned
        {2, 0.5f, Vec3(0.f), 402.35f},              // track units per metre
        {1, 2.f, Vec3(-3.f, 0.f, 100.f), 805.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "distance index " << c.distanceIndex << ", MetterValue " << c.metterValue);
        match->distanceIndex = c.distanceIndex;
        controllerSetting->MetterValue = c.metterValue;
        TrackItemSetting& track = Spawn(c.trackAt);
        // Called directly with no tick, so the finish line's place is the work of this call alone
        // and not of the track starting.
        track.ApplyTrackDistance();
        const Vec3 start = track.VachXuatPhatTransform->position();
        const Vec3 finish = track.VachDichTransform->position();
        EXPECT_NEAR(start.z, c.trackAt.z + 5.f, 1e-4f);
        // The template's finish line is 3 to the side and 1 up, so equal x and y show that the
        // whole position was replaced and not just z.
        EXPECT_FLOAT_EQ(finish.x, start.x);
        EXPECT_FLOAT_EQ(finish.y, start.y);
        EXPECT_NEAR(finish.z - start.z, c.expectedRun, 1e-3f);
        // Destroy only marks the object, and the flush removes it. Without both, the next case
        // would share the scene with this track.
        scene.Destroy(*root);
        scene.FlushDestroyed();
    }
}

TEST_F(TrackTest, DistanceIndexOutsideTheListLeavesTheFinishLineAndSaysSo) {
    LogCapture log;
    // Drops whatever was logged up to here, so the count at the end covers only the spawn and the
    // call under test.
    log.clear();
    match->distanceIndex = 3;
    TrackItemSetting& track = Spawn();
    const Vec3 before = track.VachDichTransform->position();
    track.ApplyTrackDistance();
    EXPECT_EQ(track.VachDichTransform->position(), before);
    // The count is exact: staying silent fails, and so does reporting the same bad index twice.
    EXPECT_EQ(log.errorCount(), 1);
}

TEST_F(TrackTest, DaytimeLightsTheSunAndShowsOnlyItsVolumeWhenPostProcessingIsOn) {
    struct Case {
        Daytime daytime;
        bool postProcessing;
        const char* volume;  // the one shown; none with post-processing off
        // Points into the fixture's daylight asset, so the expected light follows the values given
        // in SetUp instead of repeating them.
        const LightSettingOnDaytime* light;
    };
    // Matches no named time of day. The table expects it to fall back to morning, for the light as
    // well as the volume.
    const Daytime unknown = static_cast<Daytime>(7);
    const Case cases[] = {
        {Daytime::Morning, true, "Morning Post", &daylight->morningLightSetting},
        {Daytime::Noon, true, "Noon Post", &daylight->noonLightSetting},
        {Daytime::AfterNoon, true, "Afternoon Post", &daylight->afternoonLightSetting},
        {unknown, true, "Morning Post", &daylight->morningLightSetting},
        {Daytime::Morning, false, nullptr, &daylight->morningLightSetting},
        {Daytime::Noon, false, nullptr, &daylight->noonLightSetting},
        {Daytime::AfterNoon, false, nullptr, &daylight->afternoonLightSetting},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "daytime " << int(c.daytime) << ", post-processing " << c.postProcessing);
        match->daytime = c.daytime;
        graphics->CurrentGraphicSetting.EnablePostProcessing = c.postProcessing;
        // The sun outlives each case's track, so it is blacked out here. Otherwise the light left
        // by the previous case could pass for this one's.
        sun->color = Vec3(0.f);
        sun->intensity = 0.f;
        Spawn();
        scene.Tick(kFrame);  // the track starts

        // The setting's colour has four components and the light's has three, so the conversion
        // drops the fourth.
        EXPECT_EQ(sun->color, Vec3(c.light->lightColor));
        EXPECT_FLOAT_EQ(sun->intensity, c.light->intensity);
        for (const char* volume : {"Morning Post", "Noon Post", "Afternoon Post"}) {
            // A null volume means none may be shown. Testing it first also keeps the string
            // comparison away from a null pointer.
            const bool shown = c.volume && std::string(volume) == c.volume;
            EXPECT_EQ(Find(root, volume)->activeSelf(), shown) << volume;
        }
        scene.Destroy(*root);
        scene.FlushDestroyed();
    }
}

TEST_F(TrackTest, PropMeshIsShownExactlyAtFullMeshDetail) {
    for (bool fullMesh : {true, false}) {
        SCOPED_TRACE(fullMesh ? "full mesh" : "reduced mesh");
        graphics->CurrentGraphicSetting.FullMeshRender = fullMesh;
        Spawn();
        GameObject* props = Find(root, "Props");
        // Starts in the opposite state to the expected one, so the check passes only if the track
        // itself switched the object.
        props->SetActive(!fullMesh);  // whatever the template had
        scene.Tick(kFrame);
        EXPECT_EQ(props->activeSelf(), fullMesh);
        scene.Destroy(*root);
        scene.FlushDestroyed();
    }
}

TEST_F(TrackTest, StandWithoutSourcesPlaysNothing) {
    TrackItemSetting& track = Spawn();
    CrowdGroup* empty = Find(root, "Empty Stand")->GetComponent<CrowdGroup>();
    // A second way to have nothing to play: Empty Stand has a parent with no children under it,
    // while this group has no parent at all.
    CrowdGroup* unwired = &Find(root, "Props/Rock")->AddComponent<CrowdGroup>();  // no AudioSourceParent
    // Added before the first tick, so the track already has this group in its list when it starts
    // and deals with its stands.
    track.crowdGroup.push_back(unwired);
    LogCapture log;
    scene.Tick(kFrame);
    EXPECT_EQ(empty->pendingCheers(), 0);
    EXPECT_EQ(unwired->pendingCheers(), 0);
    // Asked directly as well, so that the empty result does not depend on the track having skipped
    // these groups.
    empty->PlayReactionSound();
    unwired->PlayReactionSound();
    EXPECT_EQ(empty->pendingCheers(), 0);
    EXPECT_EQ(unwired->pendingCheers(), 0);
    EXPECT_EQ(log.errorCount(), 0);
}

TEST_F(TrackTest, EachSourceCheersOnceAfterItsOwnDelayWithinTheStandsRange) {
    Spawn();
    scene.Tick(kFrame);  // the track starts: every stand schedules its cheers
    // Read after the tick that schedules the cheers, so the delays below are counted from that
    // frame.
    const double started = scene.time().time;
    const std::vector<AudioSource*> sources = StandSources();
    ASSERT_EQ(sources.size(), 5u);

    std::map<AudioSource*, double> firstPlayed;
    // 150 frames of 0.02 s are twice the longest delay of 1.5 s, which leaves every source time to
    // begin.
    for (int frame = 0; frame < 150; ++frame) {  // 3 s
        scene.Tick(kFrame);
        for (AudioSource* s : sources)
            if (s->isPlaying() && !firstPlayed.count(s)) firstPlayed[s] = scene.time().time - started;
    }
    ASSERT_EQ(firstPlayed.size(), sources.size());
    std::set<long> distinctFrames;
    for (auto [source, delay] : firstPlayed) {
        EXPECT_GE(delay, 0.5 - 1e-4);
        // Playback is only looked at once per frame, so a cheer due at 1.5 s may first be seen a
        // frame later, at 1.52 s. The small extra margin covers rounding.
        EXPECT_LE(delay, 1.5 + kFrame + 1e-4);
        EXPECT_TRUE(source->clip == kCheerA || source->clip == kCheerB) << source->clip;
        // Delays become whole frame numbers, 0.74 s giving 37, so that rounding noise cannot make
        // two equal delays look different.
        distinctFrames.insert(std::lround(delay / kFrame));
    }
    EXPECT_GT(distinctFrames.size(), 1u) << "the stand cheered in unison";
}

TEST_F(TrackTest, CrowdLaughsWhileTheRiderIsDownAndCheersAfreshWhenUp) {
    // The rider is in the scene before the track starts. The test then drives the track only
    // through the rider's fall flag.
    PlayerController& rider = Rider();
    TrackItemSetting& track = Spawn();
    scene.Tick(kFrame);
    ASSERT_EQ(track.currentCrowdState, CrowdSoundState::Reaction);

    // Down before any cheer has begun: none of the scheduled ones may start.
    rider.isFalldown = true;
    // Only two frames, 0.04 s, have passed since the spawn, well short of the 0.5 s minimum delay,
    // so every cheer is still pending when the rider goes down.
    scene.Tick(kFrame);
    EXPECT_EQ(track.currentCrowdState, CrowdSoundState::Laughing);
    // Three seconds go well past the 1.5 s maximum, so a cheer that had not been called off would
    // have started by now.
    scene.RunFrames(150, kFrame);
    EXPECT_EQ(Playing(), 0);
    EXPECT_EQ(track.currentCrowdState, CrowdSoundState::Laughing);

    // Back up: a fresh set of cheers, each after its own delay.
    rider.isFalldown = false;
    scene.Tick(kFrame);
    EXPECT_EQ(track.currentCrowdState, CrowdSoundState::Reaction);
    // The old delays ran out long ago. Silence on this frame shows that the cheers were scheduled
    // anew and not merely held back and let go.
    EXPECT_EQ(Playing(), 0);
    // 80 frames are 1.6 s, just beyond the longest delay, and the ten-second clips keep the
    // earliest cheer going until the last has joined in.
    scene.RunFrames(80, kFrame);
    EXPECT_EQ(Playing(), 5);

    // Down while cheering: what is playing runs out, nothing new is scheduled.
    rider.isFalldown = true;
    scene.RunFrames(5, kFrame);
    EXPECT_EQ(track.currentCrowdState, CrowdSoundState::Laughing);
    // Laughing does not cut off cheers that have begun; it only leaves none waiting, as the
    // pending counts show.
    EXPECT_EQ(Playing(), 5);
    for (CrowdGroup* stand : track.crowdGroup) EXPECT_EQ(stand->pendingCheers(), 0);
}

TEST_F(TrackTest, OnlineRaceIsNotWatchedThroughTheOfflineRider) {
    PlayerController& rider = Rider();
    // Set before the spawn, since the track settles whether it is a local race when it starts.
    match->networkType = NetworkType::NetworkRace;
    TrackItemSetting& track = Spawn();
    scene.Tick(kFrame);
    EXPECT_FALSE(track.isLocalPlay);
    rider.isFalldown = true;
    scene.RunFrames(5, kFrame);
    // The same fall flag that turns the crowd to laughing in a local race has to leave it alone
    // here.
    EXPECT_EQ(track.currentCrowdState, CrowdSoundState::Reaction);
}

// ---------------------------------------------------------------- the shipped tracks

class ShippedTracks : public ::testing::Test {
protected:
    // Starts from empty caches, so that assets and templates placed by earlier tests cannot stand
    // in for the shipped ones.
    void SetUp() override {
        Resources::Clear();
        Templates::Clear();
    }
    // The test writes its own distance index into the loaded match asset. Clearing here keeps that
    // change from reaching later tests.
    void TearDown() override {
        Resources::Clear();
        Templates::Clear();
    }
};

// Compares the type's name as text, exactly, so a component can be checked for without including
// its header.
bool HasComponentNamed(const GameObject& o, const char* typeName) {
    for (const auto& c : o.components())
        if (std::string(c->TypeName()) == typeName) return true;
    return false;
}

// A failed ASSERT here returns from this function only. The calling test carries on with its
// remaining checks, but a null line or trigger is never dereferenced.
void ExpectLineTrigger(const Transform* line, const char* component) {
    ASSERT_NE(line, nullptr) << component;
    const GameObject& o = line->gameObject();
    EXPECT_TRUE(HasComponentNamed(o, component)) << o.name() << " has no " << component;
    const BoxCollider* trigger = o.GetComponent<BoxCollider>();
    ASSERT_NE(trigger, nullptr) << o.name();
    EXPECT_TRUE(trigger->isTrigger);
    // Both lanes (riders at x = +-1.6), from the ground to above a rider, thin along the run.
    EXPECT_GE(trigger->size.x, 7.f);
    // A box reaches half its size either side of its centre: centred at 1.5 and 3 high, it spans 0
    // to 3 and meets both height limits.
    EXPECT_LE(trigger->center.y - trigger->size.y / 2, 0.05f);
    EXPECT_GE(trigger->center.y + trigger->size.y / 2, 2.5f);
    EXPECT_LE(trigger->size.z, 1.f);
}

TEST_F(ShippedTracks, EveryTrackOfTheListIsCompleteAndRideable) {
    auto tracks = TrackSO::GetLocalFile();
    ASSERT_NE(tracks, nullptr);
    ASSERT_EQ(tracks->Length(), 4);
    auto match = InMatchInformationSO::GetLocalFile();
    auto distances = DistanceSO::GetLocalFile();
    // The list must not be empty, because the last distance is taken from it below by both size()
    // - 1 and back().
    ASSERT_TRUE(match && distances && !distances->distanceItems.empty());

    for (const TrackItem& item : tracks->TrackItems) {
        SCOPED_TRACE(item.TrackName);
        // Each track gets its own scene, so the ground of one cannot hold up the rays cast for
        // another.
        Scene scene;
        // Created before the template is instantiated, so errors logged while it loads are caught
        // and each is reported with its text.
        LogCapture log;
        const Vec3 at(0.f, 0.f, 0.f);
        GameObject* root = Templates::Instantiate(scene, item.templatePath(), at, IdentityQuat());
        ASSERT_NE(root, nullptr);
        for (const auto& line : log.lines())
            if (line.level == LogLevel::Error) ADD_FAILURE() << line.text;
        TrackItemSetting* track = root->GetComponent<TrackItemSetting>();
        ASSERT_NE(track, nullptr);

        // Riders start side by side behind the line, wheels on the ground.
        ASSERT_TRUE(track->MasterSpawnTransform && track->OcSpawnTransform);
        EXPECT_EQ(track->MasterSpawnTransform->position(), Vec3(-1.6f, 0.32f, -1.4f));
        EXPECT_EQ(track->OcSpawnTransform->position(), Vec3(1.6f, 0.32f, -1.4f));
        ASSERT_NE(track->VachXuatPhatTransform, nullptr);
        // With the start line at z 0, the finish line's z is the length of the run itself, which
        // is what it is compared with further down.
        EXPECT_EQ(track->VachXuatPhatTransform->position(), at);
        ExpectLineTrigger(track->VachXuatPhatTransform, "VachXuatPhat");
        ExpectLineTrigger(track->VachDichTransform, "VachDich");

        // The longest race still ends on solid ground, with room to brake after it.
        match->distanceIndex = int(distances->distanceItems.size()) - 1;
        track->ApplyTrackDistance();
        const float finish = track->VachDichTransform->position().z;
        EXPECT_NEAR(finish, distances->distanceItems.back().distanceValue, 1e-3f);
        PhysicsWorld& physics = scene.System<PhysicsWorld>();
        // The probes run from -2.1, which is 0.7 behind the riders' spawn points, to 200 beyond
        // the longest finish, in both lanes.
        for (float z : {-1.4f - 0.7f, 0.f, 402.3f, finish, finish + 200.f})
            for (float x : {-1.6f, 1.6f}) {
                RaycastHit hit;
                // The ray starts at height 5 and reaches down to -5. It has to meet ground at
                // height 0, so a lane that is blocked, raised or sunken at a probe fails just as a
                // hole does.
                ASSERT_TRUE(physics.Raycast(Vec3(x, 5.f, z), Vec3(0.f, -1.f, 0.f), 10.f, hit))
                    << "no ground at x " << x << ", z " << z;
                EXPECT_NEAR(hit.point.y, 0.f, 0.01f) << "z " << z;
            }

        ASSERT_GE(track->crowdGroup.size(), 2u);
        for (const CrowdGroup* stand : track->crowdGroup) {
            ASSERT_NE(stand, nullptr);
            SCOPED_TRACE(stand->name());
            ASSERT_NE(stand->AudioSourceParent, nullptr);
            EXPECT_LE(stand->minPlayTime, stand->maxPlayTime);
            // Every direct child has to carry an AudioSource, which is stricter than the small
            // test track, where one child has none on purpose.
            const auto& children = stand->AudioSourceParent->transform().children();
            EXPECT_FALSE(children.empty());
            for (const Transform* child : children) {
                const AudioSource* source = child->gameObject().GetComponent<AudioSource>();
                ASSERT_NE(source, nullptr) << child->gameObject().name();
                EXPECT_FLOAT_EQ(source->spatialBlend, 1.f);
            }
        }

        // A set drops repeats, so a volume used for two times of day leaves fewer than three
        // entries. A single missing volume still counts as an entry, which is why each is also
        // checked for null.
        const std::set<GameObject*> volumes{track->morningPostVolume, track->noonPostVolume, track->afternoonPostVolume};
        EXPECT_EQ(volumes.size(), 3u);
        for (GameObject* volume : volumes) {
            ASSERT_NE(volume, nullptr);
            EXPECT_NE(volume->GetComponent<PostProcessVolume>(), nullptr) << volume->name();
        }
        EXPECT_NE(track->PropMesh, nullptr);
        // The software renderer stays quick.
        EXPECT_LT(root->GetComponentsInChildren<MeshRenderer>(true).size(), 250u);
    }
}

}  // namespace
}  // namespace rl
