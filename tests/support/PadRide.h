#pragma once
// A race ridden on a pad, as UI script lines: from the lights (FIGHT just pressed) clutch and
// gas on the triggers, the clutch let go at green, five shifts on A, then time to finish.
namespace rl::test {

inline constexpr const char* kPadRide = R"(pad hold lefttrigger 1
pad hold righttrigger 1
wait 3.2
pad release lefttrigger
wait 1.5
pad press a
wait 1.5
pad press a
wait 1.5
pad press a
wait 1.5
pad press a
wait 2
pad press a
wait 30
)";

}  // namespace rl::test
