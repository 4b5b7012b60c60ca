#pragma once
// Timed routines: "wait N seconds (or a frame), then act", written as C++ coroutines.
//
//   Routine Countdown() {
//       for (int i = 3; i > 0; --i) { Show(i); co_await WaitForSeconds{1.f}; }
//       Go();
//   }
//   StartRoutine(Countdown());
//
// A routine runs at once up to its first wait, then is resumed in the routines phase of the
// frame loop (after Update). `co_await OtherRoutine()` runs a routine inside another and waits
// for its end. A routine belongs to a component and dies with it, or when its object is
// deactivated; its locals are destroyed, nothing more of it runs.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace rl {

class Component;
class RoutineScheduler;

using RoutineId = std::uint64_t;

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    enum class WaitKind { None, Seconds, Until, Child };

    struct promise_type {
        WaitKind wait = WaitKind::None;
        double resumeAt = 0.0;
        long long suspendedFrame = 0;
        std::function<bool()> until;
        Handle child;
        Handle parent;
        RoutineScheduler* scheduler = nullptr;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool valid() const { return bool(handle_); }
    Handle release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

    // Awaiting a routine from inside another runs it as a child.
    bool await_ready() const noexcept { return !handle_; }
    bool await_suspend(Handle parent);
    void await_resume() const noexcept {}

private:
    explicit Routine(Handle h) : handle_(h) {}
    Handle handle_;
};

// Resume at the first frame whose time is at least N seconds after the wait began.
struct WaitForSeconds {
    float seconds = 0.f;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Resume next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Resume at the first later frame in which the condition holds.
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Runs every routine of one scene. The scene owns it and reads the clock through `now`.
class RoutineScheduler {
public:
    RoutineScheduler(std::function<double()> now, std::function<long long()> frame);
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    RoutineId Start(Component* owner, Routine routine);
    void Stop(RoutineId id);
    void StopAll(const Component* owner);
    // The routines phase of one frame.
    void Tick();

    bool IsRunning(RoutineId id) const;
    int count() const;

    double now() const { return now_(); }
    long long frame() const { return frame_(); }

private:
    struct Entry {
        RoutineId id = 0;
        Component* owner = nullptr;
        Routine::Handle root;
        bool running = false;
        bool finished = false;
    };
    void Advance(Entry& e);
    void Finish(Entry& e);
    static bool Ready(const Routine::promise_type& p, double now, long long frame);
    void Sweep();

    std::function<double()> now_;
    std::function<long long()> frame_;
    std::vector<std::unique_ptr<Entry>> entries_;
    RoutineId nextId_ = 1;
    int ticking_ = 0;
};

// Calls `action` after `seconds`.
Routine DelayedCall(float seconds, std::function<void()> action);
// Calls `action` after `firstDelay`, then every `interval` seconds (each frame if interval ≤ 0).
Routine RepeatingCall(float firstDelay, float interval, std::function<void()> action);

}  // namespace rl
