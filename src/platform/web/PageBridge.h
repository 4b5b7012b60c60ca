#pragma once
// What the game tells the page it runs in (a browser build only).

namespace rl {

// The run is over with this exit code (a UI script's verdict, or 0): the page publishes it.
void TellPageRunEnded(int code);

}  // namespace rl
