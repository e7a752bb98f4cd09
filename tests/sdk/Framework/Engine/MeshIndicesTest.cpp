/*
 * Checks how MeshIndices reads and writes an index block: a four-byte little-endian count, then
 * that many 16-bit values, low byte first. Load answers the bytes it consumed, so a caller can
 * step on to the next block, and 0 stands for refusal; SkipLoad gives the same length without an
 * object. A refused or empty block must leave the list already held as it was, so those tests
 * start from a known list and compare it afterwards.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <utility>
#include <vector>

#include "Engine/MeshIndices.h"
#include "kit/GeometryFiles.h"

using testkit::Bytes;

namespace {
// Lets EXPECT_EQ take a braced list: the macro would split a bare {5, 7} at its comma, while the
// parentheses of this call keep it whole.
std::vector<unsigned short> List(std::initializer_list<unsigned short> values) { return values; }
}  // namespace

TEST(MeshIndices, LoadsABlockAndAnswersItsLength) {
    const unsigned char bytes[] = {0x02, 0x00, 0x00, 0x00, 0x05, 0x00, 0x07, 0x00};
    MeshIndices set;
    EXPECT_EQ(set.Load(bytes, sizeof bytes), 8u);
    EXPECT_EQ(set.indices, List({5, 7}));
    EXPECT_EQ(MeshIndices::SkipLoad(bytes, sizeof bytes), 8u);
    EXPECT_EQ(set.indexBuffer, 0u);
    EXPECT_EQ(set.indexCount, 0u);

    // Unaligned, with trailing bytes that belong to the next block.
    Bytes shifted = {0xAA};
    Bytes block = testkit::IndexBlock({1, 0xFFFF, 2});
    shifted.insert(shifted.end(), block.begin(), block.end());
    shifted.push_back(0x99);
    MeshIndices other;
    EXPECT_EQ(other.Load(shifted.data() + 1, shifted.size() - 1), 10u);
    EXPECT_EQ(other.indices, List({1, 0xFFFF, 2}));
}

TEST(MeshIndices, EmptyBlockLeavesTheListAlone) {
    const unsigned char zero[] = {0, 0, 0, 0};
    MeshIndices set(List({3, 4, 5}));
    // 4 is a success, the size of the count alone; a refusal would answer 0.
    EXPECT_EQ(set.Load(zero, sizeof zero), 4u);
    EXPECT_EQ(set.indices, List({3, 4, 5}));
    EXPECT_EQ(MeshIndices::SkipLoad(zero, 4), 4u);
}

TEST(MeshIndices, RefusesBlocksThatDoNotFitOrIndexPastTheVertices) {
    Bytes good = testkit::IndexBlock({0, 1, 2});
    Bytes huge;
    // Four bytes that claim 0xFFFFFFFF indices: in 32-bit arithmetic 4 + 2 * count wraps to 2,
    // which would seem to fit.
    testkit::PutU32(huge, 0xFFFFFFFFu);
    struct Case {
        const char *what;
        Bytes bytes;
        size_t size;
        unsigned int vertices;
    } cases[] = {
        {"one byte short", good, good.size() - 1, MeshIndices::kAnyVertexCount},
        {"count without room", huge, huge.size(), MeshIndices::kAnyVertexCount},
        {"partial count", good, 3, MeshIndices::kAnyVertexCount},
        {"index equal to the vertex count", good, good.size(), 2},
    };
    for (const Case &c : cases) {
        MeshIndices set(List({9}));
        testing::internal::CaptureStdout();
        EXPECT_EQ(set.Load(c.bytes.data(), c.size, c.vertices), 0u) << c.what;
        EXPECT_NE(testing::internal::GetCapturedStdout().find("ERROR: index block"), std::string::npos) << c.what;
        EXPECT_EQ(set.indices, List({9})) << c.what;
    }
    EXPECT_EQ(MeshIndices::SkipLoad(good.data(), good.size() - 1), 0u);
    EXPECT_EQ(MeshIndices::SkipLoad(huge.data(), huge.size()), 0u);
    MeshIndices set;
    // The highest index is 2, so three vertices are enough where two were refused above.
    EXPECT_EQ(set.Load(good.data(), good.size(), 3), 10u);
    EXPECT_TRUE(set.IndicesBelow(3));
    EXPECT_FALSE(set.IndicesBelow(2));
}

TEST(MeshIndices, StreamFormsRoundTrip) {
    MeshIndices set(List({4, 5, 6}));
    std::ostringstream out;
    set.Save(out);
    Bytes expected = testkit::IndexBlock({4, 5, 6});
    EXPECT_EQ(out.str(), std::string(expected.begin(), expected.end()));

    std::istringstream in(out.str());
    MeshIndices read;
    EXPECT_TRUE(read.Load(in));
    EXPECT_EQ(read.indices, List({4, 5, 6}));

    // A count far beyond the stream fails without taking the memory it names.
    Bytes lying;
    // Names almost 4 GiB of indices, with a single byte behind the count.
    testkit::PutU32(lying, 0x7FFFFFFFu);
    lying.push_back(1);
    std::istringstream cut(std::string(lying.begin(), lying.end()));
    EXPECT_FALSE(read.Load(cut));
    EXPECT_EQ(read.indices, List({4, 5, 6}));

    std::ostringstream empty;
    MeshIndices().Save(empty);
    // Built from a length because a literal of zeros would end at its first one.
    EXPECT_EQ(empty.str(), std::string(4, '\0'));
}

TEST(MeshIndices, MovesCarryTheList) {
    MeshIndices a(List({1, 2, 3}));
    MeshIndices b(std::move(a));
    EXPECT_EQ(b.indices, List({1, 2, 3}));
    EXPECT_TRUE(a.indices.empty());
    std::vector<MeshIndices> sets;
    sets.resize(3);
    sets[1] = std::move(b);
    // Growing may move the elements to new storage, and the list has to come along.
    sets.resize(8);
    EXPECT_EQ(sets[1].indices, List({1, 2, 3}));
}
