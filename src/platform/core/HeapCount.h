#pragma once
// The game's own heap apart from the libraries': the game executable's operator new and
// delete (src/app/CountingNew.cpp) report every C++ allocation here, sorted by who asked for
// it, so a windowed run can tell its own memory from the GL driver's (a software driver keeps
// hundreds of megabytes of its own). They count only from StartCounting() on, which the game
// calls for `--profile` alone: counting costs every allocation. Programs without those
// operators (the tests, the benchmarks) and runs that never start counting count nothing,
// and `counted` says so.
#include <cstddef>
#include <cstdint>

namespace rl {

struct HeapFigures {
    bool counted = false;
    std::size_t ownBytes = 0;       // asked for by the game's code (and the C++ library on its behalf)
    std::size_t ownPeakBytes = 0;
    std::uint64_t ownAllocations = 0;
    std::size_t otherBytes = 0;     // asked for by other shared libraries (the GL driver's compiler)
    std::size_t otherPeakBytes = 0;
};

namespace heap_count {
// Defined by the counting operators (the game executable alone); call it before any other
// thread starts.
void StartCounting();
// Called by the counting operators only.
void Allocated(std::size_t bytes, bool own);
void Freed(std::size_t bytes, bool own);
}  // namespace heap_count

HeapFigures CurrentHeap();

// The process's whole malloc heap in use (every library's, counted or not) and its peak
// resident size, in bytes.
std::size_t MallocHeapInUse();
std::size_t PeakResidentBytes();

}  // namespace rl
