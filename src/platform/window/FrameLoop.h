#pragma once
// Who drives the frames. A desktop program loops until the run is over; a browser page must
// hand control back after every frame and is called again at the next animation frame.
#include <functional>

namespace rl {

// Calls `frame` until it returns false, then `finish`, whose code it returns. In a browser it
// returns only when the run is refused; the frames then run from the page's animation frames
// (the caller's objects stay where they are) and the finishing code goes to the page.
int RunFrameLoop(std::function<bool()> frame, std::function<int()> finish);

}  // namespace rl
