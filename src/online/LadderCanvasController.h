#pragma once
// The LEAGUE and LEADERBOARD screens of the play menu, one panel in two modes. LEAGUE: the
// player's tier and division this week, the division's table, the time to the weekly reset and
// what the places earn. LEADERBOARD: ratings or the best times of a distance on the player's
// bike, for the world or the player's nation, this week or all time; the player's own rank is
// always the last line. Both ask the room service when they open (connecting first if needed).
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/SceneInstance.h"
#include "platform/net/RoomCallbacks.h"

namespace rl {

class RoomClient;
class Text;

class LadderCanvasController : public Component, public SceneInstance<LadderCanvasController>, public RoomCallbacks {
    RL_COMPONENT(LadderCanvasController)
public:
    enum class Mode { League, Leaderboard };

    Text* TitleText = nullptr;
    Text* StatusText = nullptr;    // tier and division, or what the board shows
    std::vector<Text*> RowTexts;   // the table, top first
    Text* OwnRowText = nullptr;
    Text* FooterText = nullptr;    // time to the reset and the rewards, or the tabs' choice
    GameObject* BackButton = nullptr;
    GameObject* BoardTabs = nullptr;  // the leaderboard's tab row (hidden for the league)
    std::vector<GameObject*> BoardButtons;  // RATING, then one per online distance
    GameObject* ScopeButton = nullptr;      // WORLD / NATION
    GameObject* PeriodButton = nullptr;     // ALL TIME / THIS WEEK
    Text* ScopeLabel = nullptr;
    Text* PeriodLabel = nullptr;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Shows the screen in a mode and asks for its table.
    void Open(Mode mode);
    Mode mode() const { return mode_; }
    // The leaderboard's tabs: 0 ratings, 1.. the distances.
    void OnBoardTab(int tab);
    void OnScopeButton();
    void OnPeriodButton();

    void OnConnectedToMaster() override;
    void OnDisconnected(DisconnectCause cause) override;
    void OnBoard(const RankedBoard& board) override;
    void OnLeague(const LeagueStanding& standing) override;
    void OnRequestRefused(const std::string& request, const std::string& cause) override;

    template <class V>
    void Fields(V& v) {
        v("TitleText", TitleText);
        v("StatusText", StatusText);
        v("RowTexts", RowTexts);
        v("OwnRowText", OwnRowText);
        v("FooterText", FooterText);
        v("BackButton", BackButton);
        v("BoardTabs", BoardTabs);
        v("BoardButtons", BoardButtons);
        v("ScopeButton", ScopeButton);
        v("PeriodButton", PeriodButton);
        v("ScopeLabel", ScopeLabel);
        v("PeriodLabel", PeriodLabel);
    }

private:
    bool Showing() const;
    void Ask();
    void ClearRows(const std::string& status);
    std::string RowLine(const RankedRow& row) const;
    RoomClient* listening_ = nullptr;
    Mode mode_ = Mode::League;
    int tab_ = 0;
    bool nation_ = false, thisWeek_ = false;
};

}  // namespace rl
