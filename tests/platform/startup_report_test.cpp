// What `--profile` reports about a run's start-up and memory: the start-up phases in order
// with the parts measured inside them, nothing after the first usable frame, and the heap
// counters kept apart for the game and for other libraries.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/HeapCount.h"
#include "platform/core/StartupTimeline.h"

namespace rl {
namespace {

TEST(StartupTimeline, PhasesFollowEachOtherAndStopAtTheFirstUsableFrame) {
    StartupTimeline timeline;
    EXPECT_EQ(timeline.Summary(), "total 0 ms");
    timeline.Mark("sound device");
    timeline.Mark("scene");
    timeline.Note("12 content files", 3.4);
    timeline.Mark("window");
    EXPECT_FALSE(timeline.finished());
    timeline.Finish("first frame");
    EXPECT_TRUE(timeline.finished());
    const double total = timeline.totalMs();
    timeline.Mark("later");
    timeline.Note("later part", 1.0);
    timeline.Finish("again");

    ASSERT_EQ(timeline.phases().size(), 5u) << "nothing is added once finished";
    const char* names[] = {"sound device", "scene", "12 content files", "window", "first frame"};
    double sum = 0.0;
    for (size_t i = 0; i < 5; ++i) {
        const StartupTimeline::Phase& p = timeline.phases()[i];
        EXPECT_EQ(p.name, names[i]);
        EXPECT_EQ(p.inside, i == 2) << p.name;
        EXPECT_GE(p.ms, 0.0);
        if (!p.inside) sum += p.ms;
    }
    EXPECT_DOUBLE_EQ(timeline.totalMs(), total);
    EXPECT_NEAR(sum, total, 1e-6) << "the phases add up to the total; the notes lie within them";

    const std::string text = timeline.Summary();
    EXPECT_NE(text.find("sound device "), std::string::npos) << text;
    EXPECT_NE(text.find(", scene "), std::string::npos) << text;
    EXPECT_NE(text.find(" ms (of which 12 content files 3 ms), window "), std::string::npos) << text;
    EXPECT_NE(text.find(", first frame "), std::string::npos) << text;
    EXPECT_NE(text.find("; total "), std::string::npos) << text;
    EXPECT_EQ(text.find("later"), std::string::npos) << text;
}

TEST(HeapCount, OwnAndOtherAllocationsAreCountedApartWithTheirPeaks) {
    // This program has no counting operators: the figures move only by these calls.
    const HeapFigures before = CurrentHeap();
    heap_count::Allocated(1000, true);
    heap_count::Allocated(300, false);
    heap_count::Allocated(500, true);
    heap_count::Freed(1000, true);
    heap_count::Freed(300, false);
    const HeapFigures after = CurrentHeap();
    EXPECT_TRUE(after.counted);
    EXPECT_EQ(after.ownBytes, before.ownBytes + 500);
    EXPECT_EQ(after.otherBytes, before.otherBytes);
    EXPECT_EQ(after.ownAllocations, before.ownAllocations + 2) << "other libraries' allocations are not ours";
    EXPECT_GE(after.ownPeakBytes, before.ownBytes + 1500);
    EXPECT_GE(after.otherPeakBytes, before.otherBytes + 300);
    heap_count::Freed(500, true);
    EXPECT_EQ(CurrentHeap().ownBytes, before.ownBytes);
    EXPECT_GT(PeakResidentBytes(), 0u);
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_GT(MallocHeapInUse(), 0u);  // the sanitizer's allocator tells glibc's figures nothing
#endif
}

}  // namespace
}  // namespace rl
