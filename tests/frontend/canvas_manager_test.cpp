// The main-state machine on its own: which transitions pass the guard, which buttons play
// which animation, which panel and controller are entered, that every real change stops
// the themes, and the camera groups each state asks for.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <string>

#include "frontend/CanvasManager.h"
#include "frontend/MainStateEntry.h"
#include "frontend/UI_FXsound.h"
#include "platform/anim/Animator.h"
#include "platform/audio/Audio.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace rl {
namespace {

// Stands in for a panel's controller. It is a component, so it can sit on the panel, and a
// MainStateEntry, so the manager can call it. Counting instead of setting a flag lets a test tell
// one entry from two.
struct CountingEntry : Component, MainStateEntry {
    int entries = 0;
    void RefreshMainState() override { ++entries; }
};

// The state each button is put in before a case. It is neither of the two animations the manager
// plays, so a button that still reads "Idle" afterwards was not animated.
constexpr const char* kIdle = "Idle";

// A scene with the objects the manager works on, wired by hand. The scene owns the objects; the
// pointers and maps only refer to them and are valid as long as the Machine lives.
struct Machine {
    Scene scene;
    CanvasManager* canvas = nullptr;
    std::map<MainState, CountingEntry*> entries;
    // Filled for play, garage and rider only, since the room and the race have no button in the
    // bottom bar.
    std::map<MainState, GameObject*> buttons;
    AudioSource* theme = nullptr;

    // Everything is wired before the tick near the end, because that tick runs the manager's
    // start, which enters the play menu through these fields.
    Machine() {
        // 48000 samples at a rate of 48000 make one second of sound. With the loop set below, the
        // theme goes on playing until something stops it, so a silent theme means that a
        // transition stopped it.
        AudioClip::Register(std::make_shared<AudioClip>("Test Theme", std::vector<float>(48000, 0.1f), 48000));
        GameObject& sounds = scene.CreateGameObject("UI FX");
        UI_FXsound& ui = sounds.AddComponent<UI_FXsound>();
        theme = &scene.CreateGameObject("Theme", &sounds.transform()).AddComponent<AudioSource>();
        theme->loop = true;
        ui.PlayStateTheme_Source = theme;

        canvas = &scene.CreateGameObject("Canvas").AddComponent<CanvasManager>();
        canvas->TopPannel = &scene.CreateGameObject("Top");
        canvas->BottomPannel = &scene.CreateGameObject("Bottom");
        // Creates a panel with its counter and files the counter under the state, so the checks
        // can walk the map instead of naming each panel.
        auto panel = [&](MainState s, const char* name) {
            GameObject& o = scene.CreateGameObject(name);
            entries[s] = &o.AddComponent<CountingEntry>();
            return &o;
        };
        canvas->PlayStatePannel = panel(MainState::PlayState, "Play");
        canvas->InRoomStatePannel = panel(MainState::InRoomState, "InRoom");
        canvas->GarageStatePannel = panel(MainState::GarageState, "Garage");
        canvas->RacerCustomStatePannel = panel(MainState::RacerCustomState, "Rider");
        canvas->GamePlayStatePannel = panel(MainState::GamePlayState, "Race");
        canvas->PlayState_CameraGroup = &scene.CreateGameObject("Play Group");
        canvas->InRoomState_CameraGroup = &scene.CreateGameObject("InRoom Group");
        canvas->GarageState_CameraGroup = &scene.CreateGameObject("Garage Group");
        canvas->RacerCustomState_CameraGroup = &scene.CreateGameObject("Rider Group");
        // Creates a button whose animator knows the idle state and the two animations the manager
        // asks for. The states carry no content, because only the name of the current state is
        // read back.
        auto button = [&](MainState s, const char* name) {
            GameObject& o = scene.CreateGameObject(name);
            AnimatorController c;
            for (const char* state : {kIdle, CanvasManager::kSelectAnimation, CanvasManager::kUnSelectAnimation})
                c.states.push_back({state, {}});
            o.AddComponent<Animator>().SetController(c);
            buttons[s] = &o;
            return &o;
        };
        canvas->PlayStateButton = button(MainState::PlayState, "Play Button");
        canvas->GarageStateButton = button(MainState::GarageState, "Garage Button");
        canvas->RacerCustomStateButton = button(MainState::RacerCustomState, "Rider Button");
        // Runs the start once, so that it cannot fall into the middle of a case. What it did to
        // counters, state and guard is overwritten by Reset.
        scene.Tick(0.f);
        // Must be the name the clip was registered under above.
        theme->clip = "Test Theme";
    }

    // Only for states that have a button: the map's operator[] would insert a null pointer for any
    // other state, and that would then be dereferenced.
    std::string Animation(MainState s) { return buttons[s]->GetComponent<Animator>()->currentState(); }
    // Puts the machine into a case's starting point without making a transition. Animators,
    // counters, state, guard and theme are set again; which panels and camera groups are visible
    // is not, so that carries over from the case before.
    void Reset(MainState state, bool guard) {
        for (auto& [s, b] : buttons) b->GetComponent<Animator>()->Play(kIdle);
        for (auto& [s, e] : entries) e->entries = 0;
        // Written directly, since the setters obey the guard and would play animations and enter
        // panels on the way.
        canvas->mainState = state;
        canvas->isCanChangeMainState = guard;
        // An entered case stops the theme, so it has to be started again for the next one.
        theme->Play();
    }
};

// The canvas has no buttons, bars, sounds or garage panel here, so this also shows that the start
// gets by with those fields left unset.
TEST(MainStates, StartEntersThePlayMenuAndTurnsTheShowroomsOff) {
    Scene scene;
    CanvasManager& canvas = scene.CreateGameObject("Canvas").AddComponent<CanvasManager>();
    GameObject& play = scene.CreateGameObject("Play");
    CountingEntry& entry = play.AddComponent<CountingEntry>();
    // Has no controller: only its being hidden is checked.
    GameObject& race = scene.CreateGameObject("Race");
    canvas.PlayStatePannel = &play;
    canvas.GamePlayStatePannel = &race;
    std::array<GameObject*, 4> groups{};
    const char* names[] = {"Play Group", "InRoom Group", "Garage Group", "Rider Group"};
    for (size_t i = 0; i < groups.size(); ++i) groups[i] = &scene.CreateGameObject(names[i]);
    canvas.PlayState_CameraGroup = groups[0];
    canvas.InRoomState_CameraGroup = groups[1];
    canvas.GarageState_CameraGroup = groups[2];
    canvas.RacerCustomState_CameraGroup = groups[3];
    canvas.isCanChangeMainState = false;  // start allows the bottom bar whatever the scene says
    EXPECT_EQ(canvas.mainState, MainState::none);

    // A tick of zero length is enough to run the start.
    scene.Tick(0.f);
    EXPECT_EQ(canvas.mainState, MainState::PlayState);
    EXPECT_TRUE(canvas.isCanChangeMainState);
    EXPECT_EQ(entry.entries, 1);
    EXPECT_TRUE(play.activeSelf());
    EXPECT_FALSE(race.activeSelf());
    // The play, garage and rider showrooms wait for their state's controller; the room's is
    // left as the scene has it.
    EXPECT_FALSE(groups[0]->activeSelf());
    EXPECT_TRUE(groups[1]->activeSelf());
    EXPECT_FALSE(groups[2]->activeSelf());
    EXPECT_FALSE(groups[3]->activeSelf());
}

// The guard holds back play, garage and rider, while the room and the race are entered even when
// it is off. Asking for play while in play does nothing, but asking for the race while in the race
// counts as a restart and enters it again.
TEST(MainStates, TransitionTable) {
    using S = MainState;
    // The setter to call. It is kept apart from `to` because a refused call ends where it began:
    // "locked: play to garage" calls Garage and expects PlayState.
    enum class Op { Play, Garage, RacerCustom, InRoom, GamePlay };
    struct Case {
        const char* what;
        S from;
        bool guard;
        Op op;
        S to;
        S unselected;  // button that played "On UnSelect animation" (none: no button did)
        S selected;    // button that played "OnSelect animation"
        // Cannot be worked out from `from` and `to`: "restart" has the same state on both sides
        // and still enters.
        bool entered;  // the panel of `to` was shown and its controller called (and themes stopped)
    };
    // Going to the room plays no button animation, even from the play menu, whereas going from the
    // menu to the race unselects the play button.
    const Case cases[] = {
        {"play to garage", S::PlayState, true, Op::Garage, S::GarageState, S::PlayState, S::GarageState, true},
        {"play to rider", S::PlayState, true, Op::RacerCustom, S::RacerCustomState, S::PlayState, S::RacerCustomState, true},
        {"rider to play", S::RacerCustomState, true, Op::Play, S::PlayState, S::RacerCustomState, S::PlayState, true},
        {"garage to rider", S::GarageState, true, Op::RacerCustom, S::RacerCustomState, S::GarageState, S::RacerCustomState, true},
        {"the live state's button", S::PlayState, true, Op::Play, S::PlayState, S::none, S::none, false},
        {"locked: play to garage", S::PlayState, false, Op::Garage, S::PlayState, S::none, S::none, false},
        {"locked: garage to play", S::GarageState, false, Op::Play, S::GarageState, S::none, S::none, false},
        {"locked: play to rider", S::PlayState, false, Op::RacerCustom, S::PlayState, S::none, S::none, false},
        {"into a room, locked", S::PlayState, false, Op::InRoom, S::InRoomState, S::none, S::none, true},
        {"room to race", S::InRoomState, true, Op::GamePlay, S::GamePlayState, S::none, S::none, true},
        {"menu to race, locked", S::PlayState, false, Op::GamePlay, S::GamePlayState, S::PlayState, S::none, true},
        {"restart", S::GamePlayState, true, Op::GamePlay, S::GamePlayState, S::none, S::none, true},
        {"race home", S::GamePlayState, true, Op::Play, S::PlayState, S::none, S::PlayState, true},
        {"race home, locked", S::GamePlayState, false, Op::Play, S::GamePlayState, S::none, S::none, false},
        {"room left", S::InRoomState, true, Op::Play, S::PlayState, S::none, S::PlayState, true},
        {"race back to the room", S::GamePlayState, false, Op::InRoom, S::InRoomState, S::none, S::none, true},
    };
    Machine m;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m.Reset(c.from, c.guard);
        switch (c.op) {
            case Op::Play: m.canvas->SetMainState_To_Play(); break;
            case Op::Garage: m.canvas->SetMainState_To_Garage(); break;
            case Op::RacerCustom: m.canvas->SetMainState_To_RacerCustom(); break;
            case Op::InRoom: m.canvas->SetMainState_To_InRoom(); break;
            case Op::GamePlay: m.canvas->SetMainState_To_GamePlay(); break;
        }
        EXPECT_EQ(m.canvas->mainState, c.to);
        // S::none is not in this list, so a case with none in both columns expects all three
        // buttons idle. For "play to garage" the play button must be unselected, the garage button
        // selected and the rider button idle.
        for (S s : {S::PlayState, S::GarageState, S::RacerCustomState}) {
            const std::string expected = s == c.unselected ? CanvasManager::kUnSelectAnimation
                                         : s == c.selected ? CanvasManager::kSelectAnimation
                                                           : kIdle;
            EXPECT_EQ(m.Animation(s), expected) << "button of state " << int(s);
        }
        for (auto& [s, entry] : m.entries) {
            // True for one panel at most. In "race home" that is the play panel, with one call;
            // the other four count zero. In a refused case it is false for all five.
            const bool live = c.entered && s == c.to;
            EXPECT_EQ(entry->entries, live ? 1 : 0) << "controller of state " << int(s);
            // After a refused call the panels stand as the previous case left them, so their
            // visibility says nothing about this one.
            if (c.entered) {
                EXPECT_EQ(entry->gameObject().activeSelf(), live) << "panel of state " << int(s);
            }
        }
        EXPECT_EQ(m.theme->isPlaying(), !c.entered);
    }
}

// Calls the camera setters directly, so mainState and the guard play no part here.
TEST(MainStates, EachStateShowsItsOwnCameraGroup) {
    struct Case {
        const char* what;
        void (CanvasManager::*op)();
        bool bars;
        int group;  // index of the one group shown; -1: none
    };
    const Case cases[] = {
        {"play", &CanvasManager::Set_StateCamera_To_Play, true, 0},
        {"in room", &CanvasManager::Set_StateCamera_To_InRoom, true, 1},
        {"garage", &CanvasManager::Set_StateCamera_To_Garage, true, 2},
        {"rider", &CanvasManager::Set_StateCamera_To_RacerCustom, true, 3},
        {"race", &CanvasManager::Set_StateCamera_Gameplay, false, -1},
    };
    Machine m;
    // The order must match the `group` indices in the cases: 0 play, 1 room, 2 garage, 3 rider.
    const std::array<GameObject*, 4> groups{m.canvas->PlayState_CameraGroup, m.canvas->InRoomState_CameraGroup,
                                            m.canvas->GarageState_CameraGroup, m.canvas->RacerCustomState_CameraGroup};
    // Each case starts from the others, so a group left on by the previous one shows up.
    for (int round = 0; round < 2; ++round)
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            (m.canvas->*c.op)();
            EXPECT_EQ(m.canvas->TopPannel->activeSelf(), c.bars);
            EXPECT_EQ(m.canvas->BottomPannel->activeSelf(), c.bars);
            // No index equals -1, so the race expects all four groups off.
            for (int g = 0; g < 4; ++g) EXPECT_EQ(groups[size_t(g)]->activeSelf(), g == c.group) << "group " << g;
        }
}

// A missing panel does not block the transition. The state changes and the old panel is hidden,
// but no controller is called.
TEST(MainStates, AStateWithoutAPanelOrControllerEntersNothing) {
    Machine m;
    m.canvas->GarageStatePannel = nullptr;  // the garage is not part of this scene
    // The guard is on, so a state that failed to change could not be put down to the lock.
    m.Reset(MainState::PlayState, true);
    m.canvas->SetMainState_To_Garage();
    EXPECT_EQ(m.canvas->mainState, MainState::GarageState);
    for (auto& [s, entry] : m.entries) EXPECT_EQ(entry->entries, 0);
    EXPECT_FALSE(m.canvas->PlayStatePannel->activeSelf());
}

}  // namespace
}  // namespace rl
