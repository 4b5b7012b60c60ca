/*
 * Keeps running heap totals in two slots, 0 for the game's own allocations and 1 for other
 * libraries', and asks the system for process-wide figures. Allocated and Freed move the totals,
 * and CurrentHeap copies them out. The counters are read one by one with relaxed ordering, so a
 * snapshot taken while other threads allocate may mix moments.
 */
#include "platform/core/HeapCount.h"

#include <malloc.h>
#include <sys/resource.h>

#include <atomic>

namespace rl {
namespace {

// Plain counters: written by the allocation hooks of every thread, read by the profile.
struct Counters {
    std::atomic<bool> counted{false};
    std::atomic<std::size_t> bytes[2]{};
    std::atomic<std::size_t> peak[2]{};
    std::atomic<std::uint64_t> allocations{0};
};

Counters& Heap() {
    static Counters counters;  // constant-initialised: safe to touch from the first allocation on
    return counters;
}

// A failed exchange reloads seen, so the loop ends once another thread has stored a higher peak.
// With peak 100 and now 150, a rival's 180 makes the exchange fail and stops the loop.
void RaisePeak(std::atomic<std::size_t>& peak, std::size_t now) {
    std::size_t seen = peak.load(std::memory_order_relaxed);
    while (now > seen && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
    }
}

}  // namespace

namespace heap_count {

void Allocated(std::size_t bytes, bool own) {
    Counters& c = Heap();
    c.counted.store(true, std::memory_order_relaxed);
    const int who = own ? 0 : 1;
    // fetch_add returns the old total, so bytes is added again to get the new one.
    const std::size_t now = c.bytes[who].fetch_add(bytes, std::memory_order_relaxed) + bytes;
    RaisePeak(c.peak[who], now);
    if (own) c.allocations.fetch_add(1, std::memory_order_relaxed);
}

// Size and owner must match the Allocated call, because the unsigned total would wrap round below
// zero.
void Freed(std::size_t bytes, bool own) { Heap().bytes[own ? 0 : 1].fetch_sub(bytes, std::memory_order_relaxed); }

}  // namespace heap_count

HeapFigures CurrentHeap() {
    const Counters& c = Heap();
    HeapFigures f;
    f.counted = c.counted.load(std::memory_order_relaxed);
    f.ownBytes = c.bytes[0].load(std::memory_order_relaxed);
    f.ownPeakBytes = c.peak[0].load(std::memory_order_relaxed);
    f.ownAllocations = c.allocations.load(std::memory_order_relaxed);
    f.otherBytes = c.bytes[1].load(std::memory_order_relaxed);
    f.otherPeakBytes = c.peak[1].load(std::memory_order_relaxed);
    return f;
}

std::size_t MallocHeapInUse() {
#ifdef __EMSCRIPTEN__
    const struct mallinfo info = mallinfo();  // the page's allocator has only the older form
#else
    const struct mallinfo2 info = mallinfo2();
#endif
    return info.uordblks + info.hblkhd;
}

std::size_t PeakResidentBytes() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return std::size_t(usage.ru_maxrss) * 1024;  // Linux reports kibibytes
}

}  // namespace rl
