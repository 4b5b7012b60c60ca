#pragma once
// Reading a file named by a person or found in a folder a person chose (a script, a settings
// file, a save, a picture) without trusting the name: folders, devices and pipes are refused,
// and nothing past a bound is read, so "/dev/zero", a FIFO or a huge file can neither hang the
// program nor exhaust its memory. Every file the programs take in goes through here.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace rl {

// The game's own content files (settings, templates, scenes, pictures): the largest is a few
// megabytes.
inline constexpr std::size_t kMaxContentFileBytes = std::size_t(64) << 20;

// True with the whole file in `text`; false with the reason in `error` ("it is a folder, not a
// file", the system's reason, ...; the caller names the file) when the path is not a regular
// file, cannot be opened or read, or holds more than `maxBytes`.
bool ReadTextFile(const std::filesystem::path& file, std::size_t maxBytes, std::string& text, std::string& error);

// The same for a file of bytes.
bool ReadBinaryFile(const std::filesystem::path& file, std::size_t maxBytes, std::vector<std::uint8_t>& bytes,
                    std::string& error);

}  // namespace rl
