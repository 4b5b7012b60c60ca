#include "platform/core/NumberText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

namespace rl {
namespace {

constexpr int kMaxDecimals = 100;

// Room for the integer digits of the largest double, a sign, the point and the decimals.
using TextBuffer = std::array<char, 320 + kMaxDecimals>;

std::string NonFiniteText(double value) {
    if (std::isnan(value)) return "NaN";
    return value < 0 ? "-Infinity" : "Infinity";
}

// "-0", "-0.00" and "-0e+00" style results carry a sign the player should not see.
void DropSignOfZero(std::string& text) {
    if (text.empty() || text.front() != '-') return;
    std::string_view mantissa = std::string_view(text).substr(1);
    mantissa = mantissa.substr(0, mantissa.find_first_of("eE"));
    const bool allZero = std::all_of(mantissa.begin(), mantissa.end(),
                                     [](char c) { return c == '0' || c == '.'; });
    if (allZero) text.erase(0, 1);
}

}  // namespace

std::string FormatFixed(double value, int decimals) {
    if (!std::isfinite(value)) return NonFiniteText(value);
    decimals = std::clamp(decimals, 0, kMaxDecimals);
    TextBuffer buffer;
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, decimals);
    std::string text(buffer.data(), result.ptr);
    DropSignOfZero(text);
    return text;
}

std::string FormatF0(float value) { return FormatFixed(value, 0); }
std::string FormatF1(float value) { return FormatFixed(value, 1); }
std::string FormatF2(float value) { return FormatFixed(value, 2); }

std::string FormatFloat(float value) {
    if (!std::isfinite(value)) return NonFiniteText(value);
    TextBuffer buffer;
    // The general format already picks fixed or exponent form by the same rule and strips
    // trailing zeros; only the exponent marker needs changing.
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::general, 7);
    std::string text(buffer.data(), result.ptr);
    const auto e = text.find('e');
    if (e != std::string::npos) text[e] = 'E';
    DropSignOfZero(text);
    return text;
}

std::string FormatInteger(long long value) {
    std::array<char, 24> buffer;
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

std::string FormatMoney(long long value) {
    // Work on the magnitude as unsigned so the most negative value has a representable one.
    const auto bits = static_cast<unsigned long long>(value);
    const unsigned long long magnitude = value < 0 ? 0ULL - bits : bits;
    std::array<char, 24> buffer;
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude);
    const std::string_view digits(buffer.data(), static_cast<size_t>(result.ptr - buffer.data()));

    std::string text;
    text.reserve(digits.size() + digits.size() / 3 + 1);
    if (value < 0) text.push_back('-');
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) text.push_back(',');
        text.push_back(digits[i]);
    }
    return text;
}

}  // namespace rl

