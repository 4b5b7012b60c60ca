#pragma once
// Small arithmetic and text helpers shared by every money screen. No instances.
#include <cstdint>
#include <string>

namespace rl {

class GameMathf {
public:
    GameMathf() = delete;

    // A as a percentage of B: A × 100 / B.
    static float TinhPhanTram(float A, float B);
    // x percent of value: x × value / 100.
    static float LayPhanTram(float x, float value);
    // value to the power powValue by repeated multiplication; 1 when powValue <= 0. Results
    // past the 64-bit range wrap around instead of being undefined.
    static int64_t pow(int value, int powValue);

    // Decimal text grouped with "," every three digits, whatever the device's language.
    static std::string ToMoneyString(int32_t value);
    static std::string ToMoneyString(int64_t value);

    // Four numbers 0..999 joined by "." (the player's identity, given once per install).
    static std::string CreateNewRandomAuthString();
    // "ID:" and a number from 10000 to 99998.
    static std::string CreateNewRandomName();
};

}  // namespace rl
