// The room client's ranked requests and what the server answers to them.
#include "platform/net/RoomClient.h"

#include "platform/core/Log.h"
#include "platform/net/NetChecks.h"
#include "protocol/Limits.h"

namespace rl {

// True means only that the request was handed to Send; whether the queue took us arrives later as
// a QuickMatchStatus event.
bool RoomClient::QueueQuickMatch(int32_t balance, const std::string& name, int32_t nation) {
    if (!IsConnectedAndReady() || InRoom()) {
        Log::Error("room service: cannot queue for a quick match while " + std::string(ClientStateName(state_)));
        return false;
    }
    state_ = ClientState::Joining;
    creating_ = false;
    // Joining together with this flag marks a wait in the queue. LeaveQuickMatch and the status
    // handler test both before they put the state back.
    quickMatching_ = true;
    queueLeft_ = false;
    // A name that is too long or not printable is replaced by an empty one, not shortened, and the
    // queueing still goes ahead.
    const std::string shown = FitsText(name, proto::kMaxUserIdBytes) && IsPrintableText(name) ? name : std::string();
    Send(room_request::QueueQuickMatch{std::max(0, balance), shown, nation});
    return true;
}

bool RoomClient::LeaveQuickMatch() {
    if (!quickMatching_ || state_ != ClientState::Joining) return false;
    quickMatching_ = false;
    queueLeft_ = true;
    // The state goes back at once, without waiting for the server, so a "queued" answer already on
    // its way can still arrive and is filtered in the status handler.
    state_ = inLobby_ ? ClientState::InLobby : ClientState::ConnectedToMaster;
    Send(room_request::LeaveQuickMatch{});
    return true;
}

bool RoomClient::RequestBoard(const BoardRequest& board) {
    if (!IsConnected()) return false;
    Send(room_request::GetBoard{board});
    return true;
}

bool RoomClient::RequestLeague() {
    if (!IsConnected()) return false;
    Send(room_request::GetLeague{});
    return true;
}

bool RoomClient::ConfirmGrant(const std::string& grantId) {
    if (!IsConnected() || grantId.empty() || grantId.size() > proto::kMaxGrantIdBytes) return false;
    Send(room_request::GrantPaid{grantId});
    return true;
}

void RoomClient::Handle(const room_event::QuickMatchStatus& e) {
    // A status with a rating of zero or less keeps the last known rating, though listeners still
    // get the value as sent.
    if (e.rating > 0) rating_ = e.rating;
    if (!e.cause.empty() && quickMatching_ && state_ == ClientState::Joining) {
        // Turned away: back where we queued from.
        quickMatching_ = false;
        state_ = inLobby_ ? ClientState::InLobby : ClientState::ConnectedToMaster;
    }
    // Only "queued" is held back: a refusal has just cleared the flag above and must still reach
    // the listeners.
    if (!quickMatching_ && e.queued) return;  // the answer to a queue we have left since
    Notify([&](RoomCallbacks& t) { t.OnQuickMatchStatus(e.queued, e.rating, e.cause); });
}

void RoomClient::Handle(const room_event::RatingChanged& e) {
    // Checked before anything is stored, so a dropped update leaves the rating, the last change
    // and the update count as they were.
    if (e.update.before <= 0 || e.update.after <= 0) return void(Drop("a rating below one"));
    lastRating_ = e.update;
    ++ratingUpdates_;
    rating_ = e.update.after;
    Notify([&](RoomCallbacks& t) { t.OnRatingChanged(e.update); });
}

void RoomClient::Handle(const room_event::Board& e) {
    Notify([&](RoomCallbacks& t) { t.OnBoard(e.board); });
}

void RoomClient::Handle(const room_event::League& e) {
    if (e.standing.tier < 0 || e.standing.tier > 4) return void(Drop("a league tier that does not exist"));
    Notify([&](RoomCallbacks& t) { t.OnLeague(e.standing); });
}

void RoomClient::Handle(const room_event::GrantOffered& e) {
    // Only a grant for our own identity is ours to pay.
    if (e.grant.userId != userId_) return void(Drop("a grant for another identity"));
    // ConfirmGrant refuses an empty id, so an offer without one could never be confirmed.
    if (e.grant.coins < 0 || e.grant.medals < 0 || e.grant.grantId.empty()) return void(Drop("a grant of nothing"));
    Notify([&](RoomCallbacks& t) { t.OnGrantOffered(e.grant); });
}

}  // namespace rl
