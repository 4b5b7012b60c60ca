#pragma once
// This thread's CPU time, for the frame profile.
namespace rl {

// CPU time the calling thread has used, in milliseconds. Unlike the wall clock it leaves out
// the time spent waiting, e.g. for a software GL driver's worker threads to finish a picture.
double ThreadCpuMilliseconds();

// Adds the calling thread's CPU time between its making and its end to a total. Switched off
// (`on` false) it asks the clock nothing: reading a thread's CPU time is a system call, too
// dear for every frame of a run nobody profiles.
class ScopedCpuTime {
public:
    explicit ScopedCpuTime(double& total, bool on = true) : total_(total), on_(on), start_(on ? ThreadCpuMilliseconds() : 0.0) {}
    ~ScopedCpuTime() {
        if (on_) total_ += ThreadCpuMilliseconds() - start_;
    }
    ScopedCpuTime(const ScopedCpuTime&) = delete;
    ScopedCpuTime& operator=(const ScopedCpuTime&) = delete;

private:
    double& total_;
    bool on_;
    double start_;
};

}  // namespace rl
