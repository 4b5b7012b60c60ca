#pragma once
// Reading a small text file named by a person (a script, a settings file) without trusting
// the name: folders, devices and pipes are refused, and nothing past a bound is read, so
// "/dev/zero" or a huge file can neither hang the program nor exhaust its memory.
#include <cstddef>
#include <filesystem>
#include <string>

namespace rl {

// True with the whole file in `text`; false with the reason in `error` ("it is a folder, not a
// file", the system's reason, ...; the caller names the file) when the path is not a regular
// file, cannot be opened or read, or holds more than `maxBytes`.
bool ReadTextFile(const std::filesystem::path& file, std::size_t maxBytes, std::string& text, std::string& error);

}  // namespace rl
