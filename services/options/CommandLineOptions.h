#pragma once
// cxxopts as every RevLine tool parses its command line. Include this instead of <cxxopts.hpp>:
// a decimal option's value must be a number and nothing else. cxxopts reads it with a stream,
// which takes "1/60" as 1 and "2x" as 2 without a word; integers it already checks whole.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

#include <cxxopts.hpp>

namespace cxxopts::values {

template <>
inline void parse_value<double, nullptr>(const std::string& text, double& value) {
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const double parsed = std::strtod(begin, &end);
    if (text.empty() || end != begin + text.size() || errno == ERANGE || !std::isfinite(parsed))
        throw_or_mimic<exceptions::incorrect_argument_type>(text);
    value = parsed;
}

}  // namespace cxxopts::values
