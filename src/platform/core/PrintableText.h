#pragma once
// Text from outside (a damaged file, a script, a path typed by someone) made safe to print:
// control characters, stray bytes and broken UTF-8 are written as escapes, and the length is
// bounded, so a terminal or a log never receives raw bytes it might act on.
#include <cstddef>
#include <string>
#include <string_view>

namespace rl {

// Valid UTF-8 printable characters pass unchanged; \n \r \t, other C0 and C1 controls, DEL
// and bytes that are not valid UTF-8 become \n, \r, \t or \xHH. Past `maxBytes` of output the
// rest is cut at a character boundary and "..." is appended.
std::string Printable(std::string_view text, std::size_t maxBytes = 240);

}  // namespace rl
