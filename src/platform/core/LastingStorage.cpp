/*
 * Holds the one listener told of failed copies to lasting storage; setting a new one replaces the
 * old, and a report with none set is dropped.
 */
#include "platform/core/LastingStorage.h"

#include <utility>

namespace rl {
namespace {

struct FailureListener {
    const void* owner = nullptr;
    std::function<void(const std::string&)> listener;
};

FailureListener& Listener() {
    static FailureListener listener;
    return listener;
}

}  // namespace

void SetPersistFailureListener(const void* owner, std::function<void(const std::string&)> listener) {
    Listener() = {owner, std::move(listener)};
}

void ClearPersistFailureListener(const void* owner) {
    // A late clear from a replaced owner must not remove its successor's listener.
    if (Listener().owner == owner) Listener() = {};
}

void ReportPersistFailure(const std::string& why) {
    if (Listener().listener) Listener().listener(why);
}

}  // namespace rl
