#include "economy/PlayerData.h"

#include <array>
#include <limits>
#include <string_view>
#include <type_traits>
#include <utility>

#include "economy/GameMathf.h"
#include "economy/NetworkPackageData.h"

namespace rl {
namespace {

// 10^exponent, or none when it does not fit the signed range of T (every T value lies below it).
template <class T>
bool PowerOfTen(std::size_t exponent, T& power) {
    T p = 1;
    for (std::size_t i = 0; i < exponent; ++i) {
        if (p > std::numeric_limits<T>::max() / 10) return false;
        p *= 10;
    }
    power = p;
    return true;
}

// Digit values summed with wrap-around, so digits a damaged file puts out of 0..9 cannot
// overflow into undefined behaviour.
template <class T>
T DigitsValue(const std::vector<int32_t>& digits) {
    using U = std::make_unsigned_t<T>;
    U value = 0;
    for (const int32_t digit : digits) value = value * U(10) + static_cast<U>(static_cast<T>(digit));
    return static_cast<T>(value);
}

template <class T>
void WriteDigits(std::vector<int32_t>& digits, T value) {
    const std::size_t n = digits.size();
    for (std::size_t i = 0; i < n; ++i) {
        T p = 0;
        if (PowerOfTen(n - 1 - i, p) && value >= p) {
            const T digit = value / p;
            digits[i] = static_cast<int32_t>(digit);
            value -= digit * p;
        } else {
            digits[i] = 0;
        }
    }
}

// The sum held at 10^n - 1; below 0 the digit writer gives zeros.
template <class T>
T ClampedSum(T current, T delta, std::size_t digitCount) {
    // Saturates instead of overflowing, so a huge gain lands on the ceiling, not on zero.
    T sum = 0;
    if (delta > 0 && current > std::numeric_limits<T>::max() - delta) {
        sum = std::numeric_limits<T>::max();
    } else if (delta < 0 && current < std::numeric_limits<T>::min() - delta) {
        sum = std::numeric_limits<T>::min();
    } else {
        sum = current + delta;
    }
    T ceiling = 0;
    if (PowerOfTen(digitCount, ceiling) && sum >= ceiling) sum = ceiling - 1;
    return sum;
}

// Blank as the name editor sees it: nothing but white space, the Unicode spaces a phone
// keyboard can type included.
bool IsBlank(std::string_view text) {
    static constexpr std::array<std::string_view, 19> kWideSpaces{
        "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81",
        "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86",
        "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8",
        "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == ' ' || (c >= '\t' && c <= '\r')) {
            ++i;
            continue;
        }
        bool matched = false;
        for (const std::string_view space : kWideSpaces) {
            if (text.substr(i).starts_with(space)) {
                i += space.size();
                matched = true;
                break;
            }
        }
        if (!matched) return false;
    }
    return true;
}

}  // namespace

PlayerData::PlayerData() : coinArray(kCoinDigits, 0), medalArray(kMedalDigits, 0) {
    addMoney(10000);
    AddMedal(50);
}

PlayerData::PlayerData(const NetworkPackageData& networkPackageData)
    : NationIndex(networkPackageData.nationIndex),
      coinArray(kCoinDigits, 0),
      medalArray(kMedalDigits, 0),
      XeDangChon(networkPackageData.xeIndex) {
    SetAuthValues(networkPackageData.AuthValues);
    SetPlayerName(networkPackageData.playerName);
}

void PlayerData::SetAuthValues(std::string authValues) {
    AuthValues = std::move(authValues);
    textsShared_ = false;
}

void PlayerData::SetPlayerName(std::string playerName) {
    PlayerName = std::move(playerName);
    textsShared_ = false;
}

int64_t PlayerData::getMoney() const { return DigitsValue<int64_t>(coinArray); }

void PlayerData::addMoney(int64_t delta) { SetMoney(ClampedSum(getMoney(), delta, coinArray.size())); }

void PlayerData::SetMoney(int64_t value) { WriteDigits(coinArray, value); }

int32_t PlayerData::getMedal() const { return DigitsValue<int32_t>(medalArray); }

void PlayerData::AddMedal(int32_t delta) { SetMedal(ClampedSum(getMedal(), delta, medalArray.size())); }

void PlayerData::SetMedal(int32_t value) { WriteDigits(medalArray, value); }

void PlayerData::CheckValidClass() {
    if (AuthValues.empty()) SetAuthValues(GameMathf::CreateNewRandomAuthString());
}

void PlayerData::CheckValidName() {
    if (IsBlank(PlayerName)) SetPlayerName(GameMathf::CreateNewRandomName());
}

}  // namespace rl
