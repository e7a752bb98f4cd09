#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "Util/MemoryCeiling.h"

namespace {

// The ceiling a test set goes back as the test ends.
struct CeilingFor {
    explicit CeilingFor(size_t bytes) { MemoryCeiling::SetCeiling(bytes); }
    ~CeilingFor() {
        MemoryCeiling::SetCeiling(0);
        MemoryCeiling::Rearm();
    }
};

}  // namespace

// What the program takes is counted where it is taken, whoever takes it
// (any thread), and given back as it is freed; the script states' bytes
// count the same.
TEST(MemoryCeiling, CountsWhatIsTakenWhereverItIsTaken) {
    const size_t before = MemoryCeiling::Taken();
    std::unique_ptr<char[]> block(new char[32 << 20]);
    EXPECT_GE(MemoryCeiling::Taken(), before + (32 << 20));
    block.reset();
    MemoryCeiling::Note(16 << 20);
    EXPECT_GE(MemoryCeiling::Taken(), before + (16 << 20) - (1 << 20));
    MemoryCeiling::Note(-(16 << 20));

    // Threads at once: every block counted, every one given back.
    const size_t start = MemoryCeiling::Taken();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 20000; ++i) {
                std::vector<int> *v = new std::vector<int>(64);
                delete v;
            }
        });
    for (std::thread &thread : threads) thread.join();
    const long long drift = (long long)MemoryCeiling::Taken() - (long long)start;
    EXPECT_LT(drift < 0 ? -drift : drift, 1 << 20);
    EXPECT_EQ(MemoryCeiling::kCeiling, size_t(384) << 20);
}

// Past the ceiling it is said as passed until the game looks again, which
// it does once what passed it has gone.
TEST(MemoryCeiling, PassedStaysUntilLookedAtAgain) {
    CeilingFor ceiling(MemoryCeiling::Taken() + (8 << 20));
    MemoryCeiling::Rearm();
    ASSERT_FALSE(MemoryCeiling::Passed());
    std::unique_ptr<char[]> block(new char[16 << 20]);
    EXPECT_TRUE(MemoryCeiling::Passed());
    block.reset();
    EXPECT_TRUE(MemoryCeiling::Passed());
    MemoryCeiling::Rearm();
    EXPECT_FALSE(MemoryCeiling::Passed());
    MemoryCeiling::Note(16 << 20);
    EXPECT_TRUE(MemoryCeiling::Passed());
    MemoryCeiling::Note(-(16 << 20));
}
