/*
 * Feeds ReadMapFile maps built in memory and checks what it unpacks and what it refuses.
 * formats::MapFile turns a rail, vertices, a stepped-over block and index sets into bytes; a test
 * may then append to, patch or cut them before reading. The builders derive their values from the
 * element index, so an expected result can be worked out by hand, and LogCapture holds what a
 * refusal logs.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "code/game/level/MapFile.h"
#include "formats/MapWriter.h"
#include "kit/LogCapture.h"

using formats::MapVertex;
using formats::PathKey;

namespace {

std::vector<PathKey> StraightPath(int frames) {
    std::vector<PathKey> path;
    for (int i = 0; i < frames; ++i) path.push_back({10.0f * i, 0, 0, 0, 0, 0, 1});
    return path;
}

std::vector<MapVertex> Vertices(int n) {
    std::vector<MapVertex> v;
    for (int i = 0; i < n; ++i) v.push_back({float(i), 2.0f * i, -1.0f, uint8_t(i), 20, 30, 255, 0.5f, 0.25f * i});
    return v;
}

// kept is the vertex count that indices are held to when the map brings no vertices of its own; at
// 0 such a map can use no index.
bool Read(const std::vector<uint8_t> &bytes, MapFileData &out, unsigned int kept = 0) {
    return ReadMapFile(bytes.data(), bytes.size(), kept, "test.map", out);
}

// Overwrites four bytes in place, lowest byte first; at + 3 must lie inside the buffer.
void PutU32At(std::vector<uint8_t> &bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(v >> (8 * i));
}

}  // namespace

TEST(MapFile, ThreeFramesFourVerticesTwoSetsWithTrailingBytes) {
    std::vector<uint8_t> bytes = formats::MapFile(StraightPath(3), Vertices(4), {}, {{0, 1, 2}, {0, 2, 3, 3, 1, 0}});
    bytes.insert(bytes.end(), {0xde, 0xad, 0xbe, 0xef, 0x01});
    MapFileData map;
    testkit::LogCapture log;
    ASSERT_TRUE(Read(bytes, map));
    EXPECT_EQ(log.out, "");
    EXPECT_EQ(map.path.GetNumFrames(), 3u);
    Vector3 p;
    // Halfway between frame 1 at x = 10 and frame 2 at x = 20, hence 15.
    map.path.Eval(1.5f, &p, nullptr);
    EXPECT_FLOAT_EQ(p.x, 15.0f);
    ASSERT_EQ(map.vertices.size(), 4u);
    EXPECT_FLOAT_EQ(map.vertices[3].y, 6.0f);
    EXPECT_EQ(map.vertices[3].color[0], 3);
    EXPECT_EQ(map.vertices[3].color[3], 255);
    EXPECT_FLOAT_EQ(map.vertices[3].uv.y, 0.75f);
    ASSERT_EQ(map.sets.size(), 2u);
    EXPECT_EQ(map.sets[0], (std::vector<unsigned short>{0, 1, 2}));
    EXPECT_EQ(map.sets[1], (std::vector<unsigned short>{0, 2, 3, 3, 1, 0}));
}

TEST(MapFile, SteppedOverBlockAndEmptySetsAreRead) {
    MapFileData map;
    // The 400 in the stepped-over block exceeds the three vertices and the map is still accepted,
    // so those values are not checked as indices.
    ASSERT_TRUE(Read(formats::MapFile(StraightPath(1), Vertices(3), {9, 9, 9, 400}, {{}, {2, 1, 0}, {}}), map));
    ASSERT_EQ(map.sets.size(), 3u);
    EXPECT_TRUE(map.sets[0].empty());
    EXPECT_EQ(map.sets[1].size(), 3u);
    EXPECT_TRUE(map.sets[2].empty());
}

TEST(MapFile, WithoutVerticesIndicesAreCheckedAgainstTheKeptOnes) {
    std::vector<uint8_t> bytes = formats::MapFile(StraightPath(2), {}, {}, {{0, 1, 4}});
    MapFileData map;
    EXPECT_TRUE(Read(bytes, map, 5));
    EXPECT_TRUE(map.vertices.empty());
    testkit::LogCapture log;
    EXPECT_FALSE(Read(bytes, map, 4));
    EXPECT_FALSE(Read(bytes, map, 0));
    EXPECT_NE(log.out.find("ERROR: map 'test.map' is damaged"), std::string::npos) << log.out;
}

TEST(MapFile, DamagedFilesAreRefusedWithOneLine) {
    const std::vector<uint8_t> good = formats::MapFile(StraightPath(3), Vertices(4), {1, 2}, {{0, 1, 2}, {3, 2, 1}});
    // Offsets follow the layout: a 4-byte count before each block, 28 bytes a frame, 24 a vertex,
    // 2 a skipped value. Here that gives 88, 188, 196 and 200; changing good means changing these
    // too.
    const size_t vertexCountAt = 4 + 28 * 3;
    const size_t skippedAt = vertexCountAt + 4 + 24 * 4;
    const size_t setCountAt = skippedAt + 4 + 2 * 2;
    const size_t firstSetAt = setCountAt + 4;
    struct Case {
        const char *what;
        size_t at;
        uint32_t value;
    };
    // The huge counts also catch 32-bit wrap-around: 24 * 0xFFFFFFFF wraps to -24, which would put
    // the end of the vertices at 92 - 24 = 68, inside the file. The last case writes two indices
    // at once, 4 and then 1; 4 is the first index past four vertices.
    const Case cases[] = {
        {"no rail frames", 0, 0},
        {"too many rail frames", 0, 65536},
        {"rail past the end", 0, 65535},
        {"vertices past the end", vertexCountAt, 5},
        {"vertex count that overflows", vertexCountAt, 0xFFFFFFFFu},
        {"stepped-over block past the end", skippedAt, 0x7FFFFFFFu},
        {"more sets than bytes", setCountAt, 0xFFFFFFFFu},
        {"one set too many", setCountAt, 3},
        {"a set past the end", firstSetAt, 100},
        {"an index past the vertices", firstSetAt + 4, 4 | (1u << 16)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = good;
        PutU32At(bytes, c.at, c.value);
        MapFileData map;
        testkit::LogCapture log;
        EXPECT_FALSE(Read(bytes, map));
        EXPECT_EQ(std::count(log.out.begin(), log.out.end(), '\n'), 1) << log.out;
    }
}

TEST(MapFile, EveryTruncationIsRefused) {
    const std::vector<uint8_t> good = formats::MapFile(StraightPath(2), Vertices(3), {0}, {{0, 1, 2}, {2, 1, 0}});
    testkit::LogCapture log;
    for (size_t size = 0; size < good.size(); ++size) {
        // An exact-size copy, so a read past the end is caught.
        std::vector<uint8_t> cut(good.begin(), good.begin() + size);
        MapFileData map;
        EXPECT_FALSE(ReadMapFile(cut.empty() ? nullptr : cut.data(), cut.size(), 0, "cut", map)) << size;
    }
    // The uncut bytes must pass, or the refusals above would prove nothing.
    MapFileData map;
    EXPECT_TRUE(Read(good, map));
}
