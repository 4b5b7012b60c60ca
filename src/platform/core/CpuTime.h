#pragma once
// This thread's CPU time, for the frame profile.
namespace rl {

// CPU time the calling thread has used, in milliseconds. Unlike the wall clock it leaves out
// the time spent waiting, e.g. for a software GL driver's worker threads to finish a picture.
double ThreadCpuMilliseconds();

// Adds the calling thread's CPU time between its making and its end to a total.
class ScopedCpuTime {
public:
    explicit ScopedCpuTime(double& total) : total_(total), start_(ThreadCpuMilliseconds()) {}
    ~ScopedCpuTime() { total_ += ThreadCpuMilliseconds() - start_; }
    ScopedCpuTime(const ScopedCpuTime&) = delete;
    ScopedCpuTime& operator=(const ScopedCpuTime&) = delete;

private:
    double& total_;
    double start_;
};

}  // namespace rl
