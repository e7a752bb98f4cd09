#include <gtest/gtest.h>

#include <malloc.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "Util/MemoryCeiling.h"
#include "xo/xoHeap.h"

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
    MemoryCeiling::LookAtProcessNow();
    CeilingFor ceiling(MemoryCeiling::Held() + (8 << 20));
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

// What passed the ceiling is what is said: the bytes held as it was
// passed, above the ceiling, not what is left once the step that passed it
// let go of its part.
TEST(MemoryCeiling, SaysWhatPassedIt) {
    MemoryCeiling::LookAtProcessNow();
    CeilingFor ceiling(MemoryCeiling::Held() + (8 << 20));
    MemoryCeiling::Rearm();
    ASSERT_FALSE(MemoryCeiling::Passed());
    EXPECT_EQ(MemoryCeiling::PassedAt(), 0u);
    std::unique_ptr<char[]> block(new char[24 << 20]);
    ASSERT_TRUE(MemoryCeiling::Passed());
    const size_t passedAt = MemoryCeiling::PassedAt();
    EXPECT_GT(passedAt, MemoryCeiling::Ceiling());
    block.reset();
    EXPECT_EQ(MemoryCeiling::PassedAt(), passedAt);
    EXPECT_GT(passedAt, MemoryCeiling::Taken());
}

// The core library's blocks (a file read whole, an archive's bookkeeping)
// count as the program's do, and are given back as they go.
TEST(MemoryCeiling, CountsTheCoreLibrarysBlocks) {
    const size_t before = MemoryCeiling::Taken();
    void *read = vesk::Mem_Alloc(32 << 20);
    ASSERT_NE(read, nullptr);
    EXPECT_GE(MemoryCeiling::Taken(), before + (32 << 20));
    vesk::Mem_Free(read);
    void *aligned = vesk::Mem_Alloc16(16 << 20);
    ASSERT_NE(aligned, nullptr);
    EXPECT_GE(MemoryCeiling::Taken(), before + (16 << 20));
    vesk::Mem_Free16(aligned);
    const long long drift = (long long)MemoryCeiling::Taken() - (long long)before;
    EXPECT_LT(drift < 0 ? -drift : drift, 1 << 20);
}

// What would not fit under the ceiling is known before it is taken: the
// caller refuses it, and the ceiling is passed all the same, by what was
// asked for (else a script would ask again every tick, refused for good).
TEST(MemoryCeiling, WhatWouldNotFitIsRefusedAndPassesIt) {
    MemoryCeiling::LookAtProcessNow();
    CeilingFor ceiling(MemoryCeiling::Held() + (32 << 20));
    MemoryCeiling::Rearm();
    ASSERT_FALSE(MemoryCeiling::Passed());
    EXPECT_TRUE(MemoryCeiling::Admit(16 << 20));
    EXPECT_FALSE(MemoryCeiling::Passed());
    const size_t held = MemoryCeiling::Held();
    EXPECT_FALSE(MemoryCeiling::Admit(48 << 20));
    EXPECT_TRUE(MemoryCeiling::Passed());
    EXPECT_GE(MemoryCeiling::PassedAt(), held + (48 << 20));
    EXPECT_FALSE(MemoryCeiling::Admit(size_t(-1)));
    MemoryCeiling::Rearm();
    EXPECT_FALSE(MemoryCeiling::Passed());
}

// Memory no count sees (a library's own malloc, the graphics driver's
// buffers) meets the ceiling when the process is looked at.
TEST(MemoryCeiling, WhatNoCountSeesMeetsTheCeilingWhenTheProcessIsLookedAt) {
    MemoryCeiling::LookAtProcessNow();
    CeilingFor ceiling(MemoryCeiling::Held() + (32 << 20));
    MemoryCeiling::Rearm();
    ASSERT_FALSE(MemoryCeiling::Passed());
    const size_t taken = MemoryCeiling::Taken();
    // Written through, so that it is resident wherever it is measured.
    const size_t size = 64 << 20;
    char *library = static_cast<char *>(std::malloc(size));
    ASSERT_NE(library, nullptr);
    std::memset(library, 1, size);
    EXPECT_LT(MemoryCeiling::Taken(), taken + (1 << 20));
    EXPECT_FALSE(MemoryCeiling::Passed());
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    MemoryCeiling::LookAtProcess();
    EXPECT_TRUE(MemoryCeiling::Passed());
    EXPECT_GT(MemoryCeiling::PassedAt(), MemoryCeiling::Ceiling());
    EXPECT_FALSE(MemoryCeiling::Admit(1));
    // Let go, the ceiling is clear again once looked at.
    std::free(library);
    MemoryCeiling::Rearm();
    EXPECT_FALSE(MemoryCeiling::Passed());
}

namespace {

// Blocks of a size that no one block passes the ceiling with, nor a reserve
// of the counting holds many of.
constexpr size_t kSmallBlock = 16 << 10;

size_t BlockBytes(void *block) { return malloc_usable_size(block); }

}  // namespace

// Every block is counted to the byte as it is taken and given back, however
// small, and the ceiling is passed by the very block that takes the count
// past it, with what is taken then.
TEST(MemoryCeiling, SmallBlocksAreCountedToTheByteAndTheOneThatPassesTheCeilingPassesIt) {
    std::vector<void *> blocks;
    blocks.reserve(1 << 16);
    const size_t before = MemoryCeiling::Taken();
    size_t bytes = 0;
    for (int i = 0; i < 1000; ++i) {
        blocks.push_back(::operator new(100 + i));
        bytes += BlockBytes(blocks.back());
        ASSERT_EQ(MemoryCeiling::Taken(), before + bytes) << "block " << i;
    }
    for (void *block : blocks) {
        bytes -= BlockBytes(block);
        ::operator delete(block);
        ASSERT_EQ(MemoryCeiling::Taken(), before + bytes);
    }
    blocks.clear();

    // Blocks taken one by one up to the ceiling: the one that passes it
    // passes it, and says what is taken then.
    const auto passesAtTheBlock = [&blocks](size_t blockBytes) {
        blocks.clear();
        ASSERT_FALSE(MemoryCeiling::Passed());
        for (;;) {
            ASSERT_LT(blocks.size(), blocks.capacity());
            const size_t taken = MemoryCeiling::Taken();
            blocks.push_back(::operator new(blockBytes));
            const size_t now = taken + BlockBytes(blocks.back());
            ASSERT_EQ(MemoryCeiling::Taken(), now);
            if (now > MemoryCeiling::Ceiling()) {
                EXPECT_TRUE(MemoryCeiling::Passed());
                EXPECT_EQ(MemoryCeiling::PassedAt(), now);
                break;
            }
            ASSERT_FALSE(MemoryCeiling::Passed()) << "taken " << now << " of " << MemoryCeiling::Ceiling();
        }
        for (void *block : blocks) ::operator delete(block);
        blocks.clear();
    };
    {
        MemoryCeiling::LookAtProcessNow();
        CeilingFor ceiling(MemoryCeiling::Held() + (4 << 20));
        MemoryCeiling::Rearm();
        passesAtTheBlock(kSmallBlock);
    }
    {
        // A ceiling set a few bytes above what is taken (the count far past
        // what the process holds), just after blocks were taken and given
        // back: a hundred more bytes pass it.
        MemoryCeiling::LookAtProcessNow();
        const long long lift = (long long)(MemoryCeiling::Held() - MemoryCeiling::Taken()) + (8 << 20);
        MemoryCeiling::Note(lift);
        ::operator delete(::operator new(100));
        {
            CeilingFor ceiling(MemoryCeiling::Taken() + 1000);
            MemoryCeiling::Rearm();
            passesAtTheBlock(100);
            MemoryCeiling::Note(-lift);
        }
    }
}

// A thread's blocks count while they are held, whichever thread gives them
// back, and nothing of the thread's own counting stays once it has ended.
TEST(MemoryCeiling, WhatAThreadTookCountsUntilGivenBackAndNothingMoreOnceItEnds) {
    std::vector<void *> kept(1000, nullptr);
    const size_t before = MemoryCeiling::Taken();
    size_t keptBytes = 0;
    std::thread worker([&] {
        for (size_t i = 0; i < kept.size(); ++i) {
            void *passing = ::operator new(200);
            kept[i] = ::operator new(300);
            ::operator delete(passing);
        }
    });
    worker.join();
    for (void *block : kept) keptBytes += BlockBytes(block);
    EXPECT_EQ(MemoryCeiling::Taken(), before + keptBytes);
    for (void *block : kept) ::operator delete(block);
    EXPECT_EQ(MemoryCeiling::Taken(), before);
}
