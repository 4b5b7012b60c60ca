#pragma once
// Puts a crash object (the crash bike or the ragdoll of a rider's fall) into the room: the
// networked view on its root tells it whose it is, carries its state stream, and answers
// the owner's destroy call. On an object made outside a room it does nothing.
#include "platform/core/Component.h"

namespace rl {

class NetworkView;

class NetworkCrashObject : public Component {
    RL_COMPONENT(NetworkCrashObject)
public:
    void Awake() override;

    template <class V>
    void Fields(V&) {}

private:
    template <class Crash>
    void Bind(NetworkView& view, Crash& crash, const char* destroyCall, void (Crash::*receive)());
};

}  // namespace rl
