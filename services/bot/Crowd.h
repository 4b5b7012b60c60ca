#pragma once
// crowd: pairs of clients in rooms, each streaming its rider's state, for load.
#include "Probe.h"
#include "platform/net/StreamValue.h"

namespace rl::bot {

struct CrowdOptions {
    ServerAddress server;
    int rooms = 10;
    int hz = 20;
    double seconds = 10.0;
};

void RunCrowd(const CrowdOptions& options, ProbeReport& report);

// The stream of a rider object, in the server's types: clutch, throttle, slider, standing
// wheelie, RPM, speed, grip, journey. The slider carries when it was sent, for the latency.
StreamValues RiderState(float sentMicros, float journey);

// Clients are spread over 127.0.0.2 onward, this many per address, below the server's
// per-address limits; 127.0.0.1 stays for honest players.
inline constexpr int kClientsPerAddress = 40;
std::string CrowdAddress(int clientIndex);

}  // namespace rl::bot
