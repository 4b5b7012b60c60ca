#include <cstring>

#include "app/App.h"
#include "platform/core/HeapCount.h"
#include "platform/json/ContentCache.h"

int main(int argc, char** argv) {
#ifndef __EMSCRIPTEN__
    // Counting the heap costs every allocation: only a run that prints it pays. (The page has
    // no counting operator new of ours, so nothing to start there.)
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--profile") == 0) rl::heap_count::StartCounting();
#endif
    const int code = rl::RunApp(argc, argv);
    // What this run parsed is kept for the next one.
    rl::ContentCache::SaveShared();
    return code;
}
