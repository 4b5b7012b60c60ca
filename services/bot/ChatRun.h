/*
 * Passes the chatters to RunUntil and RunFor as an extra service callback beside an empty player
 * list, so a wait for a condition or a time keeps their clients serviced.
 */
#pragma once
// Servicing chat users (beside room players) while waiting for something.
#include <functional>
#include <vector>

#include "BotChatter.h"
#include "BotPlayer.h"

namespace rl::bot {

// Copies the list but not the chatters, which must outlive the returned function.
inline std::function<void()> ServiceAll(const std::vector<BotChatter*>& chatters) {
    return [chatters] {
        for (BotChatter* c : chatters) c->client().Service();
    };
}

inline bool ChatUntil(const std::vector<BotChatter*>& chatters, const std::function<bool()>& done, double seconds) {
    return RunUntil({}, done, seconds, {ServiceAll(chatters)});
}

inline void ChatFor(const std::vector<BotChatter*>& chatters, double seconds) {
    RunFor({}, seconds, {ServiceAll(chatters)});
}

}  // namespace rl::bot
