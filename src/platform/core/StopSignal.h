#pragma once
// Ctrl-C, a terminal closed, or a service manager's stop (SIGINT, SIGHUP, SIGTERM) become a
// request to stop that the frame loop reads, so the program ends as if the player had closed
// it: the room service hears the goodbye at once instead of waiting out a dead connection.
namespace rl {

// From now on the three signals set the request instead of ending the process. Once is enough.
void InstallStopSignals();
bool StopRequested();

}  // namespace rl
