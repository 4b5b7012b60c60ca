#pragma once
// Keeps sanitizer builds' leak check about our own code (see the .cpp); nothing otherwise.

namespace rl {

// Call once a GL context exists.
void PinGraphicsDriverForLeakCheck();

}  // namespace rl
