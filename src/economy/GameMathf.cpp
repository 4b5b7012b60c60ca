#include "economy/GameMathf.h"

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

std::string GameMathf::CreateNewRandomAuthString() {
    std::string text;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) text += '.';
        text += std::to_string(Random::Range(0, 1000));
    }
    return text;
}

std::string GameMathf::CreateNewRandomName() { return "ID:" + std::to_string(Random::Range(10000, 99999)); }

}  // namespace rl
