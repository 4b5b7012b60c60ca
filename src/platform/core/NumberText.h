#pragma once
// Number-to-text for HUD, garage and results screens. Output never depends on the locale.
//
// Conventions:
// - Fixed-point text is correctly rounded from the exact binary value, so exact ties go to
//   even (0.5 -> "0", 2.5 -> "2") and 12.345f (really 12.3450002...) gives "12.35".
// - Anything that rounds to zero prints without a minus sign: -0.0 and -0.001 at two
//   decimals both give "0.00".
// - Non-finite values print as "NaN", "Infinity" and "-Infinity".
#include <string>

namespace rl {

// Exactly `decimals` digits after the point (negative counts as 0, at most 100).
std::string FormatFixed(double value, int decimals);
std::string FormatF0(float value);
std::string FormatF1(float value);
std::string FormatF2(float value);

// Plain float text: at most 7 significant digits, trailing zeros and a bare point dropped.
// Exponent form is used when the decimal exponent is below -4 or at least 7, written with a
// capital E, a sign and at least two digits: 1e-5f -> "1E-05", 12345678.f -> "1.234568E+07".
std::string FormatFloat(float value);

std::string FormatInteger(long long value);

// Digits grouped in threes with commas: 1234567 -> "1,234,567", -1000 -> "-1,000".
std::string FormatMoney(long long value);

}  // namespace rl
