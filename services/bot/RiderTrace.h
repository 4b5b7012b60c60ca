#pragma once
// `revline-bot play --trace FILE`: each frame of a race, the wall-clock time and where this bot's
// own rider is and where it shows the other rider, so that two bots' traces give the error of
// the remote rider on screen against where its owner had it at the same moment.
#include <fstream>
#include <string>

namespace rl {
class Scene;
}

namespace rl::bot {

class RiderTrace {
public:
    // Nothing is written when `path` is empty; false when the file cannot be made.
    bool open(const std::string& path);
    // One line "seconds own-z remote-z" while a race is on ("-" for a rider not there).
    void sample(const Scene& scene);

private:
    std::ofstream out_;
};

}  // namespace rl::bot
