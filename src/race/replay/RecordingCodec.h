#pragma once
// The race recording's file format (laid out in docs/recordings.md): little-endian, a fixed
// magic and format version, the whole length, the sections in a fixed order, and a checksum
// of everything before it. A file that is short, long, damaged or from a newer format is
// refused with a sentence saying which, never half read.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "race/replay/RaceRecording.h"

namespace rl {

inline constexpr uint16_t kRecordingFormatVersion = 1;
inline constexpr std::string_view kGameVersionText = "0.1.0";
// A race that ran ten minutes of physics steps is far past anything the game records.
inline constexpr std::size_t kMaxRecordedSteps = 30000;
inline constexpr std::size_t kMaxRecordingBytes = 1 << 20;

std::vector<uint8_t> EncodeRecording(const RaceRecording& recording);
// A plain function of the bytes, so every front end (a file, a download in the browser) opens
// recordings the same way.
std::optional<RaceRecording> DecodeRecording(std::span<const uint8_t> bytes, std::string& error);

// The drivetrain's state after a step, folded to 16 bits: `sim replay` finds the first step
// whose state differs.
uint16_t FoldStepCheck(std::span<const float> values, int32_t gear);

}  // namespace rl
