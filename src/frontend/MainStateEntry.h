#pragma once
// What every main state's controller offers the main-state machine: its entry operation.
// The machine finds the controller on the state's panel, so a state whose screen is not in
// the scene simply has nothing to call.
namespace rl {

class MainStateEntry {
public:
    // Hides the state's sub-screens and, after the state's own opening delay, switches the
    // camera group and opens its first sub-screen.
    virtual void RefreshMainState() = 0;

protected:
    MainStateEntry() = default;
    ~MainStateEntry() = default;
};

}  // namespace rl
