#include "economy/GameMathf.h"

#include <chrono>
#include <random>

#include "platform/core/NumberText.h"
#include "platform/core/Random.h"

namespace rl {

float GameMathf::TinhPhanTram(float A, float B) { return A * 100.f / B; }

float GameMathf::LayPhanTram(float x, float value) { return x * value / 100.f; }

int64_t GameMathf::pow(int value, int powValue) {
    // Unsigned so an overflowing power wraps rather than being undefined.
    uint64_t result = 1;
    for (int i = 0; i < powValue; ++i) result *= static_cast<uint64_t>(static_cast<int64_t>(value));
    return static_cast<int64_t>(result);
}

// Money is never negative on screen; a negative value keeps its sign in front of the groups.
std::string GameMathf::ToMoneyString(int32_t value) { return FormatMoney(value); }

std::string GameMathf::ToMoneyString(int64_t value) { return FormatMoney(value); }

namespace {

// Identities must differ between installations even when the game's own random source is
// seeded for a reproducible run, so they draw from a stream seeded by the system.
RandomStream& IdentityStream() {
    static RandomStream stream([] {
        std::random_device device;
        const auto clock = static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        return device() ^ (clock * 2654435761u);
    }());
    return stream;
}

}  // namespace

std::string GameMathf::CreateNewRandomAuthString() {
    std::string text;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) text += '.';
        text += std::to_string(IdentityStream().Range(0, 1000));
    }
    return text;
}

std::string GameMathf::CreateNewRandomName() { return "ID:" + std::to_string(IdentityStream().Range(10000, 99999)); }

}  // namespace rl
