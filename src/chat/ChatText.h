#pragma once
// Small text helpers of the chat inputs.
#include <string>
#include <string_view>

namespace rl {

// Without the white space around it (spaces, tabs, line breaks).
inline std::string TrimWhiteSpace(std::string_view text) {
    constexpr std::string_view kSpace = " \t\r\n\v\f";
    const size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(kSpace);
    return std::string(text.substr(first, last - first + 1));
}

}  // namespace rl
