/*
 * Drives coroutines from a frame loop. A scheduler entry owns a root coroutine, and one that
 * awaits another is linked to it through child and parent, which forms a chain whose innermost
 * member is the one resumed. A wait only records its condition in the promise; Tick later tests it
 * and resumes what is due. Handles are destroyed by hand, so a routine stopped while it is
 * executing is only flagged, and its chain is destroyed once control is back in the scheduler.
 */
#include "platform/core/Routine.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace rl {
namespace {

// Destroys from the innermost child outward, so that a child's locals go before the parent's
// variables they may refer to. The whole chain must be suspended at this point.
void DestroyChain(Routine::Handle root) {
    std::vector<Routine::Handle> chain;
    for (Routine::Handle h = root; h; h = h.promise().child) chain.push_back(h);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) it->destroy();
}

void MarkSuspended(Routine::Handle h, Routine::WaitKind kind) {
    auto& p = h.promise();
    p.wait = kind;
    p.suspendedFrame = p.scheduler ? p.scheduler->frame() : 0;
}

}  // namespace

// After this the coroutine reaches its final suspend point and counts as done, so a parent
// awaiting it carries on.
void Routine::promise_type::unhandled_exception() {
    Log::Error("routine stopped by an unexpected exception");
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = other.handle_;
        other.handle_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

// Releasing the handle leaves the chain as its owner, so the awaited object no longer destroys it.
// The scheduler must be set before the child is resumed, because the child's first wait reads the
// clock and frame through it. Returning true keeps the parent suspended.
bool Routine::await_suspend(Handle parent) {
    Handle child = release();
    auto& cp = child.promise();
    cp.scheduler = parent.promise().scheduler;
    cp.parent = parent;
    parent.promise().child = child;
    parent.promise().wait = WaitKind::Child;
    child.resume();
    if (child.done() && !child.promise().child) {
        parent.promise().child = {};
        parent.promise().wait = WaitKind::None;
        child.destroy();
        return false;  // the child never waited: carry on at once
    }
    return true;
}

void WaitForSeconds::await_suspend(Routine::Handle h) const {
    MarkSuspended(h, Routine::WaitKind::Seconds);
    auto& p = h.promise();
    // A 1.5 second wait begun at scene time 10.0 gives resumeAt 11.5.
    p.resumeAt = (p.scheduler ? p.scheduler->now() : 0.0) + double(seconds);
}

void NextFrame::await_suspend(Routine::Handle h) const {
    MarkSuspended(h, Routine::WaitKind::Seconds);
    // A resumeAt of 0 has already passed on the scene clock, so the frame check in Ready is what
    // holds the routine back.
    h.promise().resumeAt = 0.0;
}

void WaitUntil::await_suspend(Routine::Handle h) const {
    MarkSuspended(h, Routine::WaitKind::Until);
    h.promise().until = condition;
}

RoutineScheduler::RoutineScheduler(std::function<double()> now, std::function<long long()> frame)
    : now_(std::move(now)), frame_(std::move(frame)) {}

RoutineScheduler::~RoutineScheduler() {
    for (auto& e : entries_)
        if (!e->finished && e->root) DestroyChain(e->root);
}

RoutineId RoutineScheduler::Start(Component* owner, Routine routine) {
    if (!routine.valid()) return 0;
    auto entry = std::make_unique<Entry>();
    entry->id = nextId_++;
    entry->owner = owner;
    entry->root = routine.release();
    entry->root.promise().scheduler = this;
    // The entry lives on the heap, so this reference stays good even if the routine starts others
    // and entries_ grows.
    Entry& e = *entry;
    entries_.push_back(std::move(entry));
    // The first stretch runs now, up to the first wait.
    e.running = true;
    e.root.resume();
    e.running = false;
    if (e.finished) {
        DestroyChain(e.root);
        e.root = {};
    } else if (e.root.done()) {
        Finish(e);
    }
    return e.id;
}

void RoutineScheduler::Finish(Entry& e) {
    if (e.root) DestroyChain(e.root);
    e.root = {};
    e.finished = true;
}

void RoutineScheduler::Stop(RoutineId id) {
    for (auto& e : entries_) {
        if (e->id != id || e->finished) continue;
        if (e->running) {
            e->finished = true;  // destroyed once it suspends
        } else {
            Finish(*e);
        }
    }
    Sweep();
}

void RoutineScheduler::StopAll(const Component* owner) {
    for (auto& e : entries_) {
        if (e->owner != owner || e->finished) continue;
        if (e->running) {
            e->finished = true;
        } else {
            Finish(*e);
        }
    }
    Sweep();
}

bool RoutineScheduler::Ready(const Routine::promise_type& p, double now, long long frame) {
    if (frame <= p.suspendedFrame) return false;  // never resumed in the frame it waited
    switch (p.wait) {
        case Routine::WaitKind::None: return true;
        case Routine::WaitKind::Seconds: return now >= p.resumeAt;
        case Routine::WaitKind::Until: return !p.until || p.until();
        case Routine::WaitKind::Child: return false;
    }
    return false;
}

// Resumes the innermost coroutine if it is due. When that one ends, the loop climbs to its parent
// and resumes it too; a new wait ends the pass.
void RoutineScheduler::Advance(Entry& e) {
    while (!e.finished && e.root) {
        Routine::Handle leaf = e.root;
        while (leaf.promise().child) leaf = leaf.promise().child;
        if (leaf.done()) {
            if (leaf == e.root) {
                Finish(e);
                return;
            }
            Routine::Handle parent = leaf.promise().parent;
            parent.promise().child = {};
            parent.promise().wait = Routine::WaitKind::None;
            // -1 lies below the current frame number, so Ready lets the parent through in the very
            // frame its child ended.
            parent.promise().suspendedFrame = -1;
            leaf.destroy();
            continue;  // the parent goes on in this frame
        }
        if (!Ready(leaf.promise(), now_(), frame_())) return;
        e.running = true;
        leaf.resume();
        e.running = false;
        if (e.finished) {  // stopped from inside itself
            DestroyChain(e.root);
            e.root = {};
            return;
        }
        if (!leaf.done()) return;
    }
}

void RoutineScheduler::Tick() {
    // While the counter is above zero Sweep does nothing, so a Stop called by a routine cannot
    // shift entries_ under this loop.
    ++ticking_;
    // Routines started during the tick wait for their own first wait to end, so a plain index loop is right.
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = *entries_[i];
        if (!e.finished) Advance(e);
    }
    --ticking_;
    Sweep();
}

void RoutineScheduler::Sweep() {
    if (ticking_ > 0) return;
    // Entries still running are kept, because Start or Advance holds a reference to them further
    // up the stack.
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [](const auto& e) { return e->finished && !e->running; }),
                   entries_.end());
}

bool RoutineScheduler::IsRunning(RoutineId id) const {
    for (const auto& e : entries_)
        if (e->id == id) return !e->finished;
    return false;
}

int RoutineScheduler::count() const {
    int n = 0;
    for (const auto& e : entries_) n += e->finished ? 0 : 1;
    return n;
}

Routine DelayedCall(float seconds, std::function<void()> action) {
    // Even with zero seconds the action runs in a later frame, never inside Start.
    co_await WaitForSeconds{seconds};
    action();
}

Routine RepeatingCall(float firstDelay, float interval, std::function<void()> action) {
    // Without a first delay the action first runs inside Start, before the caller has received the
    // id.
    if (firstDelay > 0.f) co_await WaitForSeconds{firstDelay};
    for (;;) {
        action();
        if (interval > 0.f) {
            co_await WaitForSeconds{interval};
        } else {
            co_await NextFrame{};
        }
    }
}

}  // namespace rl
