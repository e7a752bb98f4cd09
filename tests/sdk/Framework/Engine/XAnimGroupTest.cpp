/*
 * Feeds animation files built in memory to the group reader and checks the records, the lookup by
 * name and the error given for each kind of damage. The reader walks the records by their key
 * counts, reaches the key tables through stored offsets and wipes the magic of the block it takes,
 * which is how a second group on the same block is noticed. Damage anywhere leaves the group
 * empty, even if earlier records were good. Error text is compared whole, so each test opens its
 * capture before it builds the group.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/XAnimGroup.h"
#include "kit/DebugCapture.h"
#include "kit/XanWriter.h"

using namespace testkit;

namespace {

// Keys are 10 frames apart, and position key i has x = i, so key 1 is at frame 10 with x 1. The
// rotations are all the identity.
XanAnimation Anim(const std::string &name, int posKeys, int rotKeys) {
    XanAnimation a;
    a.name = name;
    for (int i = 0; i < posKeys; ++i) a.pos.push_back({uint32_t(i * 10), float(i), 0.0f, 0.0f});
    for (int i = 0; i < rotKeys; ++i) a.rot.push_back({uint32_t(i * 10), 0.0f, 0.0f, 0.0f, 1.0f});
    return a;
}

struct Read {
    std::string errors;
    size_t count;
    bool blockKept;
};

// The capture is opened first because the constructor itself reports the errors. The group dies on
// return, so the outcome is copied into plain values.
Read ReadBytes(const XanBytes &bytes) {
    DebugCapture capture;
    XAnimGroup group(XanBlock(bytes), unsigned(bytes.size()));
    return Read{capture.Errors(), group.Count(), bool(group.block)};
}

}  // namespace

TEST(XAnimGroup, ReadsRecordsAndFindsThemByName) {
    XanBytes bytes = XanFile({Anim("walk", 2, 3), Anim("run", 0, 1), Anim("idle", 1, 0)});
    DebugCapture capture;
    XAnimGroup group(XanBlock(bytes), unsigned(bytes.size()));
    EXPECT_EQ(capture.Errors(), "");
    ASSERT_EQ(group.Count(), 3u);

    XAnimData *walk = group.Get("walk");
    ASSERT_NE(walk, nullptr);
    EXPECT_STREQ(walk->name, "walk");
    EXPECT_EQ(walk->numPosKeys, 2u);
    EXPECT_EQ(walk->numRotKeys, 3u);
    EXPECT_EQ(walk->PosKey(1).frame, 10u);
    EXPECT_FLOAT_EQ(walk->PosKey(1).x, 1.0f);
    EXPECT_EQ(walk->RotKey(2).frame, 20u);

    XAnimData *run = group.Get("run");
    ASSERT_NE(run, nullptr);
    // A track without keys has a null table, so code that uses PosKey or RotKey must check the
    // count or the pointer first.
    EXPECT_EQ(run->posKeys, nullptr);
    EXPECT_NE(run->rotKeys, nullptr);
    XAnimData *idle = group.Get("idle");
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(idle->rotKeys, nullptr);

    // The magic is wiped once read: the block is taken.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(group.block[i], 0) << i;

    // An unknown name returns null and also writes an error line.
    EXPECT_EQ(group.Get("fly"), nullptr);
    EXPECT_EQ(capture.Errors(), "ERROR: Unknown Xanim 'fly'\n");
}

TEST(XAnimGroup, KeyTablesAreFoundThroughTheirOffsets) {
    // Rotation keys first, position keys after them: the walk still goes by
    // the counts, the tables by the offsets.
    XanAnimation a = Anim("swap", 1, 1);
    a.pos[0] = {0, 7.0f, 8.0f, 9.0f};
    a.rot[0] = {0, 0.0f, 1.0f, 0.0f, 0.0f};
    // 36 bytes hold one position key of 16 (frame and three floats) and one rotation key of 20
    // (frame and four floats).
    XanBytes record(kXanRecordHeader + 36, 0);
    XanBytes normal = XanRecord(a);
    std::copy(normal.begin(), normal.begin() + kXanRecordHeader, record.begin());
    // In the normal record the rotation key follows the 16-byte position key; here it moves to the
    // front, and the position key goes 20 bytes further on.
    std::copy(normal.begin() + kXanRecordHeader + 16, normal.end(), record.begin() + kXanRecordHeader);
    std::copy(normal.begin() + kXanRecordHeader, normal.begin() + kXanRecordHeader + 16,
              record.begin() + kXanRecordHeader + 20);
    // Offsets count from the start of the record, not of the file.
    XanPutU32(record, kXanPosKeysOffset, kXanRecordHeader + 20);
    XanPutU32(record, kXanRotKeysOffset, kXanRecordHeader);
    XanBytes bytes = XanFile({});
    bytes.insert(bytes.end(), record.begin(), record.end());
    // This record is found only if the walk steps over the swapped one by its full length.
    XanBytes after = XanRecord(Anim("after", 1, 0));
    bytes.insert(bytes.end(), after.begin(), after.end());

    DebugCapture capture;
    XAnimGroup group(XanBlock(bytes), unsigned(bytes.size()));
    ASSERT_EQ(capture.Errors(), "");
    XAnimData *swap = group.Get("swap");
    ASSERT_NE(swap, nullptr);
    EXPECT_FLOAT_EQ(swap->PosKey(0).z, 9.0f);
    EXPECT_FLOAT_EQ(swap->RotKey(0).y, 1.0f);
    EXPECT_NE(group.Get("after"), nullptr);
}

TEST(XAnimGroup, EmptyGroupFromTheMagicAlone) {
    XanBytes bytes = XanFile({});
    DebugCapture capture;
    XAnimGroup group(XanBlock(bytes), unsigned(bytes.size()));
    EXPECT_EQ(capture.Errors(), "");
    EXPECT_EQ(group.Count(), 0u);
    EXPECT_EQ(group.Get("walk"), nullptr);
    EXPECT_EQ(capture.Errors(), "ERROR: Unknown Xanim 'walk'\n");
}

TEST(XAnimGroup, DamagedFilesGiveTheirErrorAndAnEmptyGroup) {
    const XanBytes good = XanFile({Anim("first", 2, 2), Anim("second", 3, 1)});
    // Offset of the second record: the 8 magic bytes plus the length of the first.
    const size_t second = 8 + XanRecord(Anim("first", 2, 2)).size();

    struct Case {
        const char *what;
        XanBytes bytes;
        const char *error;
        // True demands that the group has let go of the block; false leaves that unchecked.
        bool blockDropped;
    };
    std::vector<Case> cases;
    cases.push_back({"seven bytes", XanBytes(good.begin(), good.begin() + 7), "ERROR, XAN file is empty\n", false});
    cases.push_back({"no bytes", XanBytes(), "ERROR, XAN file is empty\n", false});
    {
        XanBytes b = good;
        b[7] = '1';
        cases.push_back({"other version", b, "ERROR: XAnimGroup data is invalid or wrong version\n", false});
    }
    {
        XanBytes b = good;
        // A zeroed start looks just like a block whose magic an earlier group has wiped, hence
        // this message and not the wrong-version one.
        b[0] = b[1] = b[2] = b[3] = 0;
        cases.push_back(
            {"zeroed magic", b, "ERROR: Multiple XAnimGroups constructed from the same memory block\n", false});
    }
    {
        XanBytes b = good;
        // Leaves no terminator in the first 256 bytes of the second record. The first record is
        // intact, so a count of 0 shows that records already read are dropped too.
        for (size_t i = 0; i < 256; ++i) b[second + i] = 'x';
        cases.push_back({"unterminated name after a good record", b,
                         "ERROR: XAN file is mangled (anim name is gibberish)\n", true});
    }
    {
        XanBytes b = good;
        b[second] = 0;
        cases.push_back({"empty name", b, "ERROR: XAN file is mangled (anim name is gibberish)\n", true});
    }
    cases.push_back({"repeated name", XanFile({Anim("twice", 1, 1), Anim("other", 0, 0), Anim("twice", 2, 0)}),
                     "ERROR: XAN file contains more than one anim named 'twice'\n", true});
    // The file ends inside its last rotation key, four bytes short.
    cases.push_back({"keys cut off", XanBytes(good.begin(), good.end() - 4), "ERROR: XAN file was too short!\n", true});
    cases.push_back({"header cut off", XanBytes(good.begin(), good.begin() + second + 100),
                     "ERROR: XAN file was too short!\n", true});
    cases.push_back({"one stray byte", [&] {
                         XanBytes b = good;
                         // Anything after the last record is taken for the start of another one,
                         // and a single byte cannot hold a header.
                         b.push_back(1);
                         return b;
                     }(),
                     "ERROR: XAN file was too short!\n", true});
    {
        XanBytes b = good;
        // In 32 bits, 0xFFFFFFFF x 16 wraps to 0xFFFFFFF0, and adding the header and the other
        // table would bring the sum back to a small, plausible length. The size check has to
        // survive that.
        XanPutU32(b, second + kXanNumPosKeys, 0xFFFFFFFFu);
        cases.push_back({"huge count", b, "ERROR: XAN file was too short!\n", true});
    }
    {
        XanBytes b = good;
        // Adding a 16-byte key to this offset wraps to 0 in 32 bits, so a plain end-of-table
        // comparison in that width would pass.
        XanPutU32(b, second + kXanPosKeysOffset, 0xFFFFFFF0u);
        cases.push_back({"offset past the block", b, "ERROR: XAN file was too short!\n", true});
    }
    {
        // Inside the block, but past the end of its own record.
        XanBytes b = good;
        // The record holds 32 bytes of position keys and 40 of rotation keys. The rotation table
        // now starts 4 bytes before the record's end, and its 40 bytes would run into the next
        // record.
        XanPutU32(b, 8 + kXanRotKeysOffset, kXanRecordHeader + 2 * 16 + 20 * 2 - 4);
        cases.push_back({"offset out of its record", b, "ERROR: XAN file was too short!\n", true});
    }

    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Read r = ReadBytes(c.bytes);
        EXPECT_EQ(r.errors, c.error);
        EXPECT_EQ(r.count, 0u);
        if (c.blockDropped) {
            EXPECT_FALSE(r.blockKept);
        }
    }
}

TEST(XAnimGroup, ASecondGroupOnTheSameBlockIsRefused) {
    XanBytes bytes = XanFile({Anim("walk", 2, 2)});
    // Both groups share this one array, so the second sees the magic already wiped by the first.
    // The first must stay usable.
    boost::shared_array<unsigned char> block = XanBlock(bytes);
    DebugCapture capture;
    XAnimGroup first(block, unsigned(bytes.size()));
    XAnimGroup second(block, unsigned(bytes.size()));
    EXPECT_EQ(capture.Errors(), "ERROR: Multiple XAnimGroups constructed from the same memory block\n");
    EXPECT_EQ(second.Count(), 0u);
    EXPECT_NE(first.Get("walk"), nullptr);
}

TEST(XAnimGroup, ClearForgetsEverythingButTheSize) {
    XanBytes bytes = XanFile({Anim("walk", 1, 1)});
    XAnimGroup group(XanBlock(bytes), unsigned(bytes.size()));
    group.Clear();
    EXPECT_EQ(group.Count(), 0u);
    EXPECT_FALSE(group.block);
    EXPECT_EQ(group.size, bytes.size());
}

TEST(XAnimGroup, ManyRecordsAreAllFoundAndARepeatIsNamedInFileOrder) {
    // Enough records that inserting each at its place would show; each is
    // still found under its own name.
    const int kRecords = 20000;
    XanBytes bytes = XanFile({});
    for (int i = 0; i < kRecords; ++i) {
        // The counts vary from 0 to 2 and 0 to 1, so record lengths differ and a wrong step
        // between records would soon lose the walk.
        XanBytes r = XanRecord(Anim("anim" + std::to_string(i), i % 3, i % 2));
        bytes.insert(bytes.end(), r.begin(), r.end());
    }
    {
        DebugCapture capture;
        XAnimGroup group(XanBlock(bytes), unsigned(bytes.size()));
        EXPECT_EQ(capture.Errors(), "");
        ASSERT_EQ(group.Count(), size_t(kRecords));
        // 997 is a multiple of neither 2 nor 3, so the samples run through every remainder and
        // thus every mix of key counts.
        for (int i = 0; i < kRecords; i += 997) {
            XAnimData *a = group.Get("anim" + std::to_string(i));
            ASSERT_NE(a, nullptr) << i;
            EXPECT_EQ(a->name, "anim" + std::to_string(i));
            EXPECT_EQ(a->numPosKeys, uint32_t(i % 3));
        }
        // Bisection needs the table sorted by hash; strictly rising neighbours also exclude
        // duplicates.
        for (auto it = group.anims.Begin() + 1; it != group.anims.End(); ++it) EXPECT_LT((it - 1)->first, it->first);
    }

    // Of two repeated names, the one repeated first in the file is named,
    // whatever the order of their hashes; a later damage does not hide it.
    for (bool damagedAfter : {false, true}) {
        // The second "alpha" is the fourth record and the second "zeta" the fifth, so "alpha" is
        // reported although "zeta" appears first.
        XanBytes b = XanFile({Anim("zeta", 0, 0), Anim("alpha", 0, 0), Anim("mid", 0, 0), Anim("alpha", 0, 0),
                              Anim("zeta", 0, 0)});
        if (damagedAfter) b.push_back(1);
        EXPECT_EQ(ReadBytes(b).errors, "ERROR: XAN file contains more than one anim named 'alpha'\n");
    }
    // With the last two records swapped, the repeat of "zeta" comes first and is the one named.
    XanBytes b = XanFile({Anim("zeta", 0, 0), Anim("alpha", 0, 0), Anim("zeta", 0, 0), Anim("alpha", 0, 0)});
    EXPECT_EQ(ReadBytes(b).errors, "ERROR: XAN file contains more than one anim named 'zeta'\n");
}
