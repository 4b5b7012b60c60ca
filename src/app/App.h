#pragma once
// The revline executable: the game, headless runs and the `sim` tools.
#include <functional>
#include <string>
#include <vector>

namespace rl {

int RunApp(int argc, char** argv);

// `revline sim <name> ...` tools. Each returns the process exit code.
using SimTool = std::function<int(int argc, char** argv)>;
bool RegisterSimTool(const std::string& name, std::string summary, SimTool tool);

}  // namespace rl
