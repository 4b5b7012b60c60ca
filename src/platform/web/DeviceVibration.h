#pragma once
// A phone's own vibration, through the browser's vibration API (a browser build only). The
// API has no strength: a pulse is its length.

namespace rl {

// True when the browser took it (it has the API, and the page has had the player's touch).
bool VibrateDevice(int milliseconds);

}  // namespace rl
