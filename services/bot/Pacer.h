#pragma once
// Keeps a bot under the server's per-client rate limits: a token bucket of its own, a little
// below the server's, so an honest bot is never the one cut off for flooding.
#include <algorithm>
#include <chrono>

namespace rl::bot {

class Pacer {
public:
    Pacer(double perSecond, double burst) : rate_(perSecond), burst_(burst), tokens_(burst) {}
    // True (and one token spent) when a message may go now.
    bool TryTake() {
        const auto now = std::chrono::steady_clock::now();
        tokens_ = std::min(burst_, tokens_ + std::chrono::duration<double>(now - last_).count() * rate_);
        last_ = now;
        if (tokens_ < 1.0) return false;
        tokens_ -= 1.0;
        return true;
    }

private:
    double rate_, burst_, tokens_;
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

}  // namespace rl::bot
