/*
 * Reads the calling thread's POSIX CPU clock and converts it to milliseconds.
 */
#include "platform/core/CpuTime.h"

#include <ctime>

namespace rl {

double ThreadCpuMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1.0e6;
}

}  // namespace rl
