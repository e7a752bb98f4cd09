/*
 * Checks how a camera path is read from a block of bytes or a stream, evaluated at a time measured
 * in keys, and written back. The tests build blocks with the kit, load them and compare the
 * evaluated position and rotation with values worked out by hand. A block is a four-byte count
 * followed by 28 bytes for each key, and the byte counts expected throughout follow from that. A
 * load that fails must leave the path already held untouched.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "Engine/CameraAnim.h"
#include "kit/GeometryFiles.h"

using testkit::Bytes;
using testkit::PathKey;

namespace {
// Position x, y, z first, then rotation x, y, z, w, so the closing 1 makes this the identity
// rotation.
const PathKey kOrigin = {0, 0, 0, 0, 0, 0, 1};
const PathKey kTenAlongX = {10, 0, 0, 0, 0, 0, 1};

// Loads while holding back what Load prints to standard output, for tests that care about the
// result and not the message.
unsigned int LoadBytes(CameraAnim &path, const Bytes &bytes) {
    testing::internal::CaptureStdout();
    unsigned int used = path.Load(bytes.data(), bytes.size());
    testing::internal::GetCapturedStdout();
    return used;
}
}  // namespace

TEST(CameraAnim, TwoKeysEvaluateToTheMidpointAndReportTheBytesUsed) {
    Bytes block = testkit::CameraPathBlock({kOrigin, kTenAlongX});
    // Whatever follows the block in the file is not the path's.
    block.push_back(0xEE);
    CameraAnim path;
    // 4 bytes of count and 2 keys of 28 make 60; the extra byte at the end is not counted.
    EXPECT_EQ(path.Load(block.data(), block.size()), 60u);
    EXPECT_EQ(path.GetNumFrames(), 2u);
    EXPECT_EQ(path.GetMaxFrame(), 1.0f);

    Vector3 p;
    // Starts off the identity, so a rotation that Eval failed to write would show.
    Quat q(1, 2, 3, 4);
    path.Eval(0.5f, &p, &q);
    EXPECT_FLOAT_EQ(p.x, 5.0f);
    EXPECT_EQ(p.y, 0.0f);
    EXPECT_FLOAT_EQ(q.w, 1.0f);
    EXPECT_NEAR(q.x, 0.0f, 1e-6f);

    path.Eval(0.25f, &p, nullptr);
    EXPECT_FLOAT_EQ(p.x, 2.5f);
    // The last key is at time 1, and later times hold it, infinity included.
    for (float t : {1.0f, 7.0f, std::numeric_limits<float>::infinity()}) {
        path.Eval(t, &p, &q);
        EXPECT_EQ(p.x, 10.0f) << t;
        EXPECT_EQ(q.w, 1.0f);
    }
}

TEST(CameraAnim, RotationsBlendAlongTheShorterArc) {
    // A quarter turn about Y, stored with the opposite sign to the first key.
    float s = std::sqrt(0.5f);
    // A quaternion and its negative are the same rotation, but blending these two as stored would
    // go the long way. The quarter turn has half-angle 45 degrees, so halfway has 22.5, which is
    // pi / 8.
    PathKey turned = {0, 0, 0, 0, -s, 0, -s};
    Bytes block = testkit::CameraPathBlock({kOrigin, turned});
    CameraAnim path;
    ASSERT_EQ(path.Load(block.data(), block.size()), 60u);
    Quat q;
    path.Eval(0.5f, nullptr, &q);
    // Halfway is an eighth turn, not the long way round.
    EXPECT_NEAR(q.w, std::cos(float(M_PI) / 8), 1e-5f);
    EXPECT_NEAR(q.y, std::sin(float(M_PI) / 8), 1e-5f);
}

TEST(CameraAnim, NegativeTimeExtendsTheFirstSegment) {
    Bytes block = testkit::CameraPathBlock({kOrigin, kTenAlongX});
    CameraAnim path;
    ASSERT_EQ(LoadBytes(path, block), 60u);
    Vector3 p;
    Quat q(0, 0, 0, 0);
    // Time is not clamped below zero: half a segment before the first key gives 0 - 0.5 * 10 = -5.
    // Not-a-number, further down, gives the first key instead.
    path.Eval(-0.5f, &p, &q);
    EXPECT_FLOAT_EQ(p.x, -5.0f);
    EXPECT_EQ(q.w, 1.0f);
    path.Eval(std::nanf(""), &p, &q);
    EXPECT_EQ(p.x, 0.0f);
}

TEST(CameraAnim, SingleKeyAndEmptyPath) {
    CameraAnim empty;
    EXPECT_EQ(empty.GetNumFrames(), 0u);
    EXPECT_EQ(empty.GetMaxFrame(), -1.0f);
    // Values an empty path must leave alone, as it has no key to write from.
    Vector3 p(7, 7, 7);
    Quat q(1, 1, 1, 1);
    empty.Eval(0.0f, &p, &q);
    EXPECT_EQ(p.x, 7.0f);
    EXPECT_EQ(q.x, 1.0f);

    PathKey only = {1, 2, 3, 0, 1, 0, 0};
    Bytes block = testkit::CameraPathBlock({only});
    CameraAnim one;
    ASSERT_EQ(LoadBytes(one, block), 32u);
    EXPECT_EQ(one.GetMaxFrame(), 0.0f);
    for (float t : {-3.0f, 0.0f, 0.5f, 9.0f}) {
        one.Eval(t, &p, &q);
        EXPECT_EQ(p.z, 3.0f);
        EXPECT_EQ(q.y, 1.0f);
    }
    // Either output may be null, and so may both at once.
    one.Eval(0.5f, nullptr, nullptr);
}

TEST(CameraAnim, RefusesCountsOutOfRangeOrPastTheEnd) {
    Bytes good = testkit::CameraPathBlock({kOrigin, kTenAlongX});
    Bytes zero;
    testkit::PutU32(zero, 0);
    Bytes tooMany;
    testkit::PutU32(tooMany, 65536);
    // Gives the block every byte its count asks for, so it can be refused for the count alone:
    // 65535 is the largest allowed.
    tooMany.resize(4 + 28 * 65536);
    Bytes huge;
    testkit::PutU32(huge, 0xFFFFFFFFu);
    Bytes shortByOne(good.begin(), good.end() - 1);
    Bytes countOnly(good.begin(), good.begin() + 4);
    Bytes threeBytes(good.begin(), good.begin() + 3);
    struct Case {
        const char *what;
        const Bytes *bytes;
    } cases[] = {{"count 0", &zero},       {"count 65536", &tooMany},  {"count 2^32-1", &huge},
                 {"one byte short", &shortByOne}, {"count only", &countOnly}, {"no whole count", &threeBytes}};
    for (const Case &c : cases) {
        CameraAnim path;
        // Loaded afresh for each case, so there is an earlier path for the refused block to spoil.
        ASSERT_EQ(LoadBytes(path, good), 60u);
        testing::internal::CaptureStdout();
        EXPECT_EQ(path.Load(c.bytes->data(), c.bytes->size()), 0u) << c.what;
        EXPECT_NE(testing::internal::GetCapturedStdout().find("ERROR: camera path"), std::string::npos) << c.what;
        // A refused block leaves the earlier path as it was.
        EXPECT_EQ(path.GetNumFrames(), 2u) << c.what;
        Vector3 p;
        path.Eval(0.5f, &p, nullptr);
        EXPECT_FLOAT_EQ(p.x, 5.0f) << c.what;
    }
    CameraAnim path;
    EXPECT_EQ(LoadBytes(path, good), 60u);
    EXPECT_EQ(path.Load(nullptr, 100), 0u);
}

TEST(CameraAnim, LargestCountLoads) {
    std::vector<PathKey> keys(65535, kOrigin);
    // The last key differs from the rest, so reading 3 at the final time proves the block was read
    // to its end.
    keys.back().px = 3;
    Bytes block = testkit::CameraPathBlock(keys);
    CameraAnim path;
    EXPECT_EQ(LoadBytes(path, block), 4u + 28u * 65535u);
    Vector3 p;
    path.Eval(path.GetMaxFrame(), &p, nullptr);
    EXPECT_EQ(p.x, 3.0f);
}

TEST(CameraAnim, StreamRoundTrip) {
    Bytes block = testkit::CameraPathBlock({kOrigin, kTenAlongX, {1, 2, 3, 0, 0, 1, 0}});
    CameraAnim path;
    ASSERT_EQ(LoadBytes(path, block), 4u + 3 * 28u);
    std::ostringstream out;
    path.Save(out);
    // Saving gives back the same bytes that were loaded, 4 + 3 * 28 = 88 of them.
    EXPECT_EQ(out.str(), std::string(block.begin(), block.end()));

    std::istringstream in(out.str());
    CameraAnim again;
    ASSERT_TRUE(again.Load(in));
    EXPECT_EQ(again.GetNumFrames(), 3u);
    Vector3 p;
    again.Eval(2.0f, &p, nullptr);
    EXPECT_EQ(p.y, 2.0f);

    // 50 bytes hold the count, one whole key and 18 bytes of the second, so the stream ends in the
    // middle of a key.
    std::istringstream cut(out.str().substr(0, 50));
    EXPECT_FALSE(again.Load(cut));
    EXPECT_EQ(again.GetNumFrames(), 3u);
    std::istringstream empty("");
    EXPECT_FALSE(again.Load(empty));

    std::ostringstream none;
    CameraAnim().Save(none);
    // An empty path is written as a count of zero with no keys, which Load refuses when given as a
    // block.
    EXPECT_EQ(none.str(), std::string(4, '\0'));
}
