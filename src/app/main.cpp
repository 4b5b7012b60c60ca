#include <cstring>

#include "app/App.h"
#include "platform/core/HeapCount.h"

int main(int argc, char** argv) {
    // Counting the heap costs every allocation: only a run that prints it pays.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--profile") == 0) rl::heap_count::StartCounting();
    return rl::RunApp(argc, argv);
}
