/*
 * Drives one panel that shows either a league table or a leaderboard fetched from the room
 * service. Open sets the mode and sends a request at once when the client is connected; otherwise
 * it starts connecting, and OnConnectedToMaster sends the request. The tables arrive later in
 * OnLeague and OnBoard, which drop them when the panel is hidden or in the other mode. The tab,
 * scope and period buttons change a stored choice and ask again. Awake has to run first, because
 * Ask does nothing without the client pointer it stores.
 */
#include "online/LadderCanvasController.h"

#include <algorithm>
#include <cstdio>

#include "economy/DistanceSO.h"
#include "economy/GameMathf.h"
#include "economy/SaveLoadSystem.h"
#include "frontend/MessengerManager.h"
#include "frontend/PlayMainStateController.h"
#include "frontend/UI_FXsound.h"
#include "online/RoomServiceConnector.h"
#include "platform/core/GameObject.h"
#include "platform/core/NumberText.h"
#include "platform/core/Scene.h"
#include "platform/json/FieldIO.h"
#include "platform/net/RoomClient.h"
#include "platform/net/RoomServicePump.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace rl {
namespace {

const char* TierName(int tier) {
    static constexpr const char* kNames[] = {"BRONZE", "SILVER", "GOLD", "PLATINUM", "LEGEND"};
    // The tier comes from the server, so it is clamped to the five names: 7 reads as LEGEND, -1 as
    // BRONZE.
    return kNames[std::clamp(tier, 0, 4)];
}

std::string TimeLeft(uint32_t seconds) {
    // Each remainder drops the larger unit before dividing. 200000 seconds is 2 days with 27200
    // left, then 7 hours with 2000 left, then 33 minutes: "2d 07h 33m". Leftover seconds are cut
    // off, not rounded.
    const uint32_t days = seconds / 86400, hours = seconds % 86400 / 3600, minutes = seconds % 3600 / 60;
    char text[48];
    std::snprintf(text, sizeof text, "%ud %02uh %02um", days, hours, minutes);
    return text;
}

void SetText(Text* label, const std::string& text) {
    if (label) label->text = text;
}

}  // namespace

void LadderCanvasController::Awake() {
    listening_ = &scene().System<RoomServicePump>().client();
    listening_->AddCallbackTarget(this);
}

void LadderCanvasController::OnDestroy() {
    // The pump can be gone before this component, so it is looked up again and its client compared
    // with the stored pointer before that pointer is used.
    if (RoomServicePump* pump = scene().FindSystem<RoomServicePump>(); pump && listening_ == &pump->client())
        listening_->RemoveCallbackTarget(this);
    listening_ = nullptr;
}

void LadderCanvasController::Start() {
    WireClick(BackButton, [] {
        if (UI_FXsound* sounds = UI_FXsound::Instance) sounds->Play_CANCELmessengerButton();
        if (PlayMainStateController* play = PlayMainStateController::Instance) play->SetTo_SelectMode_Canvas();
    });
    // The index is captured by value, since the handler runs long after the loop variable is gone.
    for (size_t i = 0; i < BoardButtons.size(); ++i) WireClick(BoardButtons[i], [this, i] { OnBoardTab(int(i)); });
    WireClick(ScopeButton, [this] { OnScopeButton(); });
    WireClick(PeriodButton, [this] { OnPeriodButton(); });
}

bool LadderCanvasController::Showing() const { return gameObject().activeInHierarchy(); }

void LadderCanvasController::Open(Mode mode) {
    mode_ = mode;
    SetText(TitleText, mode == Mode::League ? "LEAGUE" : "LEADERBOARD");
    if (BoardTabs) BoardTabs->SetActive(mode == Mode::Leaderboard);
    SetText(FooterText, "");
    // Old rows go before the request is sent, so a league table never stays visible under the
    // leaderboard title while the answer is on its way.
    ClearRows("Connecting...");
    RoomServiceConnector* connector = RoomServiceConnector::Instance;
    if (connector && connector->isConnectToMaster()) Ask();
    else if (connector) connector->ConnectToServer();
}

void LadderCanvasController::ClearRows(const std::string& status) {
    SetText(StatusText, status);
    for (Text* row : RowTexts) SetText(row, "");
    SetText(OwnRowText, "");
}

void LadderCanvasController::Ask() {
    if (!listening_) return;
    if (mode_ == Mode::League) {
        listening_->RequestLeague();
        return;
    }
    SaveLoadSystem* save = SaveLoadSystem::Instance;
    BoardRequest request;
    request.kind = tab_ == 0 ? BoardKind::Rating : BoardKind::Time;
    // Tab 0 is the ratings board, so distances are shifted by one: tab 3 asks for distance index
    // 2. The ratings tab sends 0 instead of -1.
    request.distanceIndex = std::max(0, tab_ - 1);
    request.bikeClass = save ? save->playerData().XeDangChon : 0;
    // -1 asks for the world table, without a nation filter.
    request.nation = nation_ && save ? save->playerData().NationIndex : -1;
    request.thisWeek = thisWeek_;
    SetText(ScopeLabel, nation_ ? "NATION" : "WORLD");
    SetText(PeriodLabel, thisWeek_ ? "THIS WEEK" : "ALL TIME");
    listening_->RequestBoard(request);
}

void LadderCanvasController::OnBoardTab(int tab) {
    if (UI_FXsound* sounds = UI_FXsound::Instance) sounds->PlaySelectButtonSound();
    tab_ = std::clamp(tab, 0, int(BoardButtons.size()));
    Ask();
}

void LadderCanvasController::OnScopeButton() {
    nation_ = !nation_;
    Ask();
}

void LadderCanvasController::OnPeriodButton() {
    thisWeek_ = !thisWeek_;
    Ask();
}

void LadderCanvasController::OnConnectedToMaster() {
    // Other screens may cause a connection too; a hidden panel must neither close their message
    // boxes nor send a request.
    if (!Showing()) return;
    if (MessengerManager* boxes = MessengerManager::Instance) boxes->Disable_All_UImessenger();  // the connecting label
    Ask();
}

void LadderCanvasController::OnDisconnected(DisconnectCause) {
    if (Showing()) ClearRows("CAN'T CONNECT TO SERVER");
}

void LadderCanvasController::OnRequestRefused(const std::string& request, const std::string& cause) {
    // The callback gets refusals of other requests as well, so those are filtered out by name
    // before the table is wiped.
    if (!Showing() || (request != "GetBoard" && request != "GetLeague")) return;
    ClearRows(cause == "Unavailable" ? "Ranked play is not on this server" : "Can't load the table right now");
}

std::string LadderCanvasController::RowLine(const RankedRow& row) const {
    std::string value;
    // The unit follows the current mode and tab: league points, a bare rating, or seconds with two
    // decimals, such as 12.34s.
    if (mode_ == Mode::League) value = FormatFixed(row.value, 0) + " pts";
    else if (tab_ == 0) value = FormatFixed(row.value, 0);
    else value = FormatFixed(row.value, 2) + "s";
    const std::string name = row.name.empty() ? row.userId : row.name;
    return "<b>" + std::to_string(row.rank) + ".</b>  " + name + "  <color=#FF8500><b>" + value + "</b></color>";
}

void LadderCanvasController::OnLeague(const LeagueStanding& s) {
    // The player may have switched to the leaderboard while the league request was under way; its
    // late answer must not overwrite that screen.
    if (!Showing() || mode_ != Mode::League) return;
    const std::string tier = TierName(s.tier);
    ClearRows(s.division > 0 ? "<b>" + tier + "</b> LEAGUE  -  DIVISION " + std::to_string(s.division)
                             : "<b>" + tier + "</b> LEAGUE  -  race a QUICK RACE to join a division");
    // Stops at the shorter of the two lists. Labels beyond the received rows stay empty, as
    // ClearRows left them.
    for (size_t i = 0; i < RowTexts.size() && i < s.rows.size(); ++i) SetText(RowTexts[i], RowLine(s.rows[i]));
    if (s.own) SetText(OwnRowText, "YOU:  " + RowLine(*s.own));
    // What the week pays: the division's top quarter goes up, its bottom quarter down.
    const int size = int(s.rows.size());
    // First place earns four times this base, so tier 2 gives 500 x 3 = 1500, shown as 6000 coins
    // with 3 + 2 = 5 medals.
    const int base = 500 * (s.tier + 1);
    std::string footer = "Reset in <b>" + TimeLeft(s.secondsToReset) + "</b>";
    // Integer division: 10 riders give 2 up and 2 down. Below 4 the quarter would be 0, so the
    // phrase is left out.
    if (size >= 4) footer += "     Top " + std::to_string(size / 4) + " up, bottom " + std::to_string(size / 4) + " down";
    if (size > 0)
        footer += "     1st: <b>" + GameMathf::ToMoneyString(int32_t(base * 4)) + "</b> coins + <b>" + std::to_string(3 + s.tier) +
                  "</b> medals";
    SetText(FooterText, footer);
}

void LadderCanvasController::OnBoard(const RankedBoard& b) {
    if (!Showing() || mode_ != Mode::Leaderboard) return;
    std::string what = "RATINGS";
    // The heading is built from the request echoed in the answer, so it names the board that was
    // delivered even if another tab has been chosen since.
    if (b.of.kind == BoardKind::Time) {
        auto distances = DistanceSO::GetLocalFile();
        // The index is raised to 0 before the cast, as a negative one would turn into a huge
        // size_t.
        const size_t index = size_t(std::max(0, b.of.distanceIndex));
        what = "BEST TIMES " + (distances && index < distances->distanceItems.size()
                                    ? FormatFixed(distances->distanceItems[index].distanceValue, 0) + "m on your bike"
                                    : std::string());
    }
    ClearRows(b.rows.empty() ? what + ": no rider yet" : what);
    for (size_t i = 0; i < RowTexts.size() && i < b.rows.size(); ++i) SetText(RowTexts[i], RowLine(b.rows[i]));
    SetText(OwnRowText, b.own ? "YOU:  " + RowLine(*b.own) : "YOU:  not on this board yet");
}

RL_REGISTER_COMPONENT(LadderCanvasController)

}  // namespace rl
