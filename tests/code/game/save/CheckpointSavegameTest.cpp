/*
 * Checks the checkpoint file from its single bytes up to a whole save and load. SaveCheckpoint has
 * the game module fill a record, which is encoded into a fixed 2916 bytes and written to the file
 * chosen by SetCheckpointFileId; LoadCheckpoint reads it back and hands it to the game module. The
 * tests compare bytes at fixed offsets, damage files on purpose, or make writing fail, and then
 * look at the file, the caller's record and the messages. Two outputs are watched: LogCapture for
 * the log and the fixture's debug for the debug lines. A failed save must leave the previous file
 * as it was, and a refused read must leave the caller's record alone.
 */
#include "code/game/save/CheckpointSavegame.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <limits>
#include <vector>

#include "code/game/save/SavesKit.h"
#include "kit/FileSizeLimit.h"
#include "kit/GameDouble.h"

namespace {

using savetest::LogCapture;

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class CheckpointTest : public savetest::SavesTest {};

// Every field set to something of its own.
CheckpointSaveData FullRecord() {
    CheckpointSaveData d;
    d.mapName = "level4";
    d.skyName = "skydome_hell";
    d.difficulty = "veteran";
    // Four different bytes, so that a wrong byte order shows in the file.
    d.stats.shotsFired = 0x01020304;
    d.stats.shotsHit = 200;
    d.stats.headshots = 30;
    d.stats.damageDelivered = 1234.5f;  // not kept by the file
    d.stats.itemsTotal = 12;
    d.stats.itemsTaken = 11;
    d.stats.secretsTotal = 3;
    d.stats.secretsTaken = 2;
    d.stats.lastTick = 0x1122334455667788ull;
    d.stats.elapsedTicks = 0x0102030405060708ull;
    d.gameTimeSeconds = 123.25f;
    d.checkpointNumber = 3.0f;
    d.railPosition = -0.5f;
    d.inventory.shells = 24;
    d.inventory.cells = 80;
    d.inventory.bullets = 150;
    d.inventory.magazines[0] = 6;
    d.inventory.magazines[1] = 30;
    d.inventory.magazines[2] = 2;
    d.inventory.weaponName = "weapon_chaingun";
    // Negative, to show that the sign survives storage as four plain bytes.
    d.inventory.health = -7;
    d.inventory.valid = true;
    std::vector<uint64_t> expired, enabled;
    // Uses the highest of the 64 bits, so a name cut to 32 bits or treated as a small number would
    // be noticed.
    for (uint64_t i = 0; i < 5; ++i) expired.push_back(0xF000000000000000ull + i);
    for (uint64_t i = 0; i < 3; ++i) enabled.push_back(0x0A0B0C0D0E0F1011ull + i);
    // The setters fill the fixed lists and their counts together; the record keeps no vector of
    // these names.
    d.SetExpiredObjects(expired);
    d.SetEnabledObjects(enabled);
    return d;
}

// Builds the number from the lowest byte up, whatever the byte order of the machine: 04 03 02 01
// gives 0x01020304. The cast to uint8_t comes first because char may be signed, and a byte such as
// 0xF0 would then set all the higher bits as well.
uint32_t U32At(const std::string &b, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(b[at + i])) << (8 * i);
    return v;
}
uint64_t U64At(const std::string &b, size_t at) {
    // The low half comes first. Each half is widened before the shift, since shifting a 32-bit
    // value by 32 is undefined.
    return uint64_t(U32At(b, at)) | uint64_t(U32At(b, at + 4)) << 32;
}
float F32At(const std::string &b, size_t at) {
    uint32_t bits = U32At(b, at);
    float f;
    // Copies the bit pattern; an assignment would convert the integer's value instead.
    std::memcpy(&f, &bits, 4);
    return f;
}

// A record of the right length that is zero but for its version, so a test can damage one part and
// know that the length is not what gets it refused.
std::string RecordFile(uint8_t version) {
    std::string bytes(kCheckpointRecordSize, '\0');
    bytes[0] = char(version);
    return bytes;
}

// Records a save request's fill and what a load hands over.
class CheckpointGame : public testkit::GameDouble, public CheckpointHooks {
public:
    // The hook behind SaveCheckpoint: what it leaves in data is what goes to disk.
    void SaveCheckpoint(CheckpointSaveData &data) override {
        ++saves;
        data = toSave;
    }
    // Keeps a copy, so that a test can look at the record after the load has returned.
    void LoadCheckpoint(CheckpointSaveData &data) override {
        ++loads;
        loaded = data;
    }
    CheckpointSaveData toSave;
    CheckpointSaveData loaded;
    // Tell a hook that was never called from one that was handed an empty record.
    int saves = 0, loads = 0;
};

TEST_F(CheckpointTest, TheRecordLiesAtItsOffsetsLittleEndian) {
    CheckpointSaveData d = FullRecord();
    ASSERT_TRUE(WriteCheckpointToDisk(d));
    const std::string b = testkit::ReadWholeFile(CheckpointPath());
    // The last list starts at 2660 and has 32 names of 8 bytes: 2660 + 256 = 2916.
    ASSERT_EQ(b.size(), 2916u);
    EXPECT_EQ(b[0], 7);
    // One version byte is followed by three texts of 128 bytes each, at 1, 129 and 257, so the
    // texts end at 385.
    EXPECT_STREQ(b.c_str() + 1, "level4");
    EXPECT_STREQ(b.c_str() + 129, "skydome_hell");
    EXPECT_STREQ(b.c_str() + 257, "veteran");
    // The first of these three bytes is the number of pickups taken, which is 0 in this record;
    // they bring the next number to 388.
    EXPECT_EQ(std::string(b.data() + 385, 3), std::string(3, '\0'));
    EXPECT_EQ(uint8_t(b[388]), 0x04);  // least significant byte first
    EXPECT_EQ(U32At(b, 388), 0x01020304u);
    EXPECT_EQ(U32At(b, 392), 200u);
    EXPECT_EQ(U32At(b, 396), 30u);
    EXPECT_EQ(U32At(b, 400), 12u);
    EXPECT_EQ(U32At(b, 404), 11u);
    EXPECT_EQ(U32At(b, 408), 3u);
    EXPECT_EQ(U32At(b, 412), 2u);
    // Seven numbers of four bytes from 388 on end at 416, where the two 64-bit tick counts begin.
    EXPECT_EQ(U64At(b, 416), 0x1122334455667788ull);
    EXPECT_EQ(U64At(b, 424), 0x0102030405060708ull);
    EXPECT_EQ(F32At(b, 432), 123.25f);
    EXPECT_EQ(F32At(b, 436), 3.0f);
    EXPECT_EQ(F32At(b, 440), -0.5f);
    EXPECT_EQ(U32At(b, 444), 24u);   // shells
    EXPECT_EQ(U32At(b, 448), 80u);   // cells
    EXPECT_EQ(U32At(b, 452), 150u);  // bullets
    EXPECT_EQ(U32At(b, 456), 6u);
    EXPECT_EQ(U32At(b, 460), 30u);
    EXPECT_EQ(U32At(b, 464), 2u);
    EXPECT_STREQ(b.c_str() + 468, "weapon_chaingun");
    // Read back as unsigned this is 0xFFFFFFF9; the cast turns it into -7 again.
    EXPECT_EQ(int32_t(U32At(b, 596)), -7);
    EXPECT_EQ(b[600], 1);
    EXPECT_EQ(std::string(b.data() + 601, 3), std::string(3, '\0'));
    EXPECT_EQ(U32At(b, 604), 5u);
    // The fifth and last of the expired names. The slot after it is zero, because places beyond
    // the count are written as zeros and not as leftovers.
    EXPECT_EQ(U64At(b, 608 + 8 * 4), 0xF000000000000004ull);
    EXPECT_EQ(U64At(b, 608 + 8 * 5), 0u);
    // The list of 256 expired names from 608 takes 2048 bytes whatever the count says, so the
    // second count stays at 2656.
    EXPECT_EQ(U32At(b, 2656), 3u);
    EXPECT_EQ(U64At(b, 2660), 0x0A0B0C0D0E0F1011ull);  // packed: not aligned to 8
    EXPECT_EQ(U64At(b, 2660 + 16), 0x0A0B0C0D0E0F1013ull);
    EXPECT_EQ(U64At(b, 2660 + 24), 0u);
}

TEST_F(CheckpointTest, ARecordRoundTripsByteForByte) {
    CheckpointSaveData d = FullRecord();
    ASSERT_TRUE(WriteCheckpointToDisk(d));
    const std::string first = testkit::ReadWholeFile(CheckpointPath());

    CheckpointSaveData r;
    ASSERT_TRUE(ReadCheckpointFromDisk(r));
    EXPECT_EQ(r.mapName, d.mapName);
    EXPECT_EQ(r.skyName, d.skyName);
    EXPECT_EQ(r.difficulty, d.difficulty);
    EXPECT_EQ(r.stats.shotsFired, d.stats.shotsFired);
    EXPECT_EQ(r.stats.shotsHit, d.stats.shotsHit);
    EXPECT_EQ(r.stats.headshots, d.stats.headshots);
    // The record has no place for this field, so it comes back as zero and not as the 1234.5 that
    // was set.
    EXPECT_EQ(r.stats.damageDelivered, 0.0f);
    EXPECT_EQ(r.stats.itemsTotal, d.stats.itemsTotal);
    EXPECT_EQ(r.stats.itemsTaken, d.stats.itemsTaken);
    EXPECT_EQ(r.stats.secretsTotal, d.stats.secretsTotal);
    EXPECT_EQ(r.stats.secretsTaken, d.stats.secretsTaken);
    EXPECT_EQ(r.stats.lastTick, d.stats.lastTick);
    EXPECT_EQ(r.stats.elapsedTicks, d.stats.elapsedTicks);
    EXPECT_EQ(r.gameTimeSeconds, d.gameTimeSeconds);
    EXPECT_EQ(r.checkpointNumber, d.checkpointNumber);
    EXPECT_EQ(r.railPosition, d.railPosition);
    EXPECT_EQ(r.inventory.shells, 24u);
    EXPECT_EQ(r.inventory.cells, 80u);
    EXPECT_EQ(r.inventory.bullets, 150u);
    EXPECT_EQ(r.inventory.magazines[1], 30u);
    EXPECT_EQ(r.inventory.weaponName, "weapon_chaingun");
    EXPECT_EQ(r.inventory.health, -7);
    EXPECT_TRUE(r.inventory.valid);
    EXPECT_EQ(r.expiredObjectCount, 5u);
    // Compares the whole lists, unused places included, and not just the entries within the count.
    EXPECT_EQ(r.expiredObjectNames, d.expiredObjectNames);
    EXPECT_EQ(r.enabledObjectCount, 3u);
    EXPECT_EQ(r.enabledObjectNames, d.enabledObjectNames);

    // Written again, the read record gives the very same bytes.
    ASSERT_TRUE(WriteCheckpointToDisk(r));
    EXPECT_EQ(testkit::ReadWholeFile(CheckpointPath()), first);
}

TEST_F(CheckpointTest, EachFileNumberHasItsOwnFile) {
    EXPECT_FALSE(IsCheckpointPresent());
    // Number 1 selects "checkpointb" and 0 selects "checkpoint". The choice holds for every call
    // that follows until it is changed.
    SetCheckpointFileId(1);
    CheckpointSaveData d = FullRecord();
    d.mapName = "level9";
    ASSERT_TRUE(WriteCheckpointToDisk(d));
    EXPECT_TRUE(IsCheckpointPresent());
    EXPECT_EQ(access(CheckpointPath("checkpointb").c_str(), F_OK), 0);
    EXPECT_NE(access(CheckpointPath("checkpoint").c_str(), F_OK), 0);

    SetCheckpointFileId(0);
    EXPECT_FALSE(IsCheckpointPresent());
    d.mapName = "level2";
    ASSERT_TRUE(WriteCheckpointToDisk(d));
    SetCheckpointFileId(1);
    CheckpointSaveData r;
    // The write under number 0 has left this file alone, so it still names level9.
    ASSERT_TRUE(ReadCheckpointFromDisk(r));
    EXPECT_EQ(r.mapName, "level9");

    // Removes the file of the current number, which is 1 here; the check under number 0 shows that
    // the other one stays.
    RemoveCheckpoint();
    EXPECT_FALSE(IsCheckpointPresent());
    SetCheckpointFileId(0);
    EXPECT_TRUE(IsCheckpointPresent());
    EXPECT_EQ(debug.Errors(), "");
    // No temporary file is left over.
    DIR *folder = opendir(CheckpointPath("").c_str());
    ASSERT_NE(folder, nullptr);
    while (dirent *e = readdir(folder)) EXPECT_EQ(std::string(e->d_name).find(".tmp"), std::string::npos) << e->d_name;
    closedir(folder);
}

TEST_F(CheckpointTest, ACheckpointThatIsNotAFileIsNeverWaitedOn) {
    // No writer ever opens it: a read that waited would hang here.
    ASSERT_EQ(mkfifo(CheckpointPath().c_str(), 0644), 0);
    LogCapture log;
    EXPECT_FALSE(IsCheckpointPresent());
    CheckpointSaveData r;
    EXPECT_FALSE(ReadCheckpointFromDisk(r));
    EXPECT_NE(log.out.find("ERROR: the checkpoint '" + CheckpointPath() + "' is not a regular file"),
              std::string::npos)
        << log.out;
    // A save replaces it with a real checkpoint.
    CheckpointSaveData d = FullRecord();
    // The save has to put a new file in the pipe's place: opening the pipe itself for writing
    // would wait for a reader.
    ASSERT_TRUE(WriteCheckpointToDisk(d));
    EXPECT_TRUE(IsCheckpointPresent());
}

TEST_F(CheckpointTest, AnotherVersionIsNoCheckpoint) {
    // The length is right, so the version byte alone is the reason for refusing it.
    docs.Write("checkpoint", RecordFile(6));
    CheckpointGame game;
    LogCapture log;
    EXPECT_FALSE(IsCheckpointPresent());
    LoadCheckpoint();
    // Two lines from two levels: the read names the versions, and LoadCheckpoint then reports that
    // it failed. The game module must not be called after that, or it would resume from an empty
    // record.
    EXPECT_EQ(debug.Errors(),
              "CHECKPOINT ERROR: version on disk 6 doesn't match code version 7\n"
              "Error reading checkpoint from disk\n");
    EXPECT_NE(log.out.find("ERROR: the checkpoint"), std::string::npos);
    EXPECT_EQ(game.loads, 0);
}

TEST_F(CheckpointTest, AFileCutShortIsNoCheckpoint) {
    struct Case {
        size_t size;
        bool present;
    };
    // A longer file is no checkpoint either: see ACheckpointLongerThanARecordIsSetAside.
    const Case cases[] = {{0, false}, {1, false}, {444, false}, {2915, false}, {2916, true}, {3000, false}};
    CheckpointSaveData whole = FullRecord();
    ASSERT_TRUE(WriteCheckpointToDisk(whole));
    std::string bytes = testkit::ReadWholeFile(CheckpointPath());
    // Padded once to the longest case, so that each row can be cut from the front of the same
    // bytes.
    bytes.resize(3000, 'z');
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        docs.Write("checkpoint", bytes.substr(0, c.size));
        debug.Clear();
        LogCapture log;
        // Asked before the read, because reading an overlong file moves it away and the answer
        // would then be false for another reason.
        EXPECT_EQ(IsCheckpointPresent(), c.present);
        CheckpointSaveData r;
        // A mark in the caller's record: a failed read must not have filled in part of it.
        r.mapName = "untouched";
        EXPECT_EQ(ReadCheckpointFromDisk(r), c.present);
        EXPECT_EQ(r.mapName, c.present ? "level4" : "untouched");
        EXPECT_EQ(log.out.empty(), c.present);
    }
    // An empty file is read as version 0.
    docs.Write("checkpoint", "");
    // The loop has left lines behind, and the text below is compared as a whole.
    debug.Clear();
    CheckpointSaveData r;
    EXPECT_FALSE(ReadCheckpointFromDisk(r));
    EXPECT_EQ(debug.Errors(), "CHECKPOINT ERROR: version on disk 0 doesn't match code version 7\n");
}

TEST_F(CheckpointTest, AFailedWriteKeepsTheOldFileAndSaysSo) {
    CheckpointSaveData old = FullRecord();
    ASSERT_TRUE(WriteCheckpointToDisk(old));
    const std::string before = testkit::ReadWholeFile(CheckpointPath());

    // No file may grow past a few bytes: the temporary file cannot be written.
    CheckpointGame game;
    game.toSave = FullRecord();
    game.toSave.mapName = "level5";
    {
        testkit::FileSizeLimit limit(4);
        ASSERT_TRUE(limit.Set());
        LogCapture log;
        CheckpointSaveData d = game.toSave;
        EXPECT_FALSE(WriteCheckpointToDisk(d));
        EXPECT_NE(log.out.find("ERROR: cannot save the checkpoint"), std::string::npos) << log.out;
        EXPECT_NE(log.out.find("the previous one is kept"), std::string::npos);
        // The direct write above reports to the log alone. This call adds the one line in debug,
        // which the exact comparison checks.
        SaveCheckpoint();
        EXPECT_EQ(debug.Errors(), "Error writing checkpoint to disk\n");
    }
    EXPECT_EQ(testkit::ReadWholeFile(CheckpointPath()), before);

    // A folder the program may not write into.
    if (geteuid() != 0) {
        // Without write permission on the folder no new file can be made in it, even though the
        // checkpoint itself could still be written.
        ASSERT_EQ(chmod(docs.Path().c_str(), 0555), 0);
        LogCapture log;
        CheckpointSaveData d = game.toSave;
        EXPECT_FALSE(WriteCheckpointToDisk(d));
        EXPECT_NE(log.out.find("Permission denied"), std::string::npos) << log.out;
        // Put back, so that the folder can be written to and emptied again.
        chmod(docs.Path().c_str(), 0755);
        EXPECT_EQ(testkit::ReadWholeFile(CheckpointPath()), before);
    }

    // Without a file module there is nowhere to write.
    boost::shared_ptr<SystemModuleFile> file = gFile;
    gFile.reset();
    {
        LogCapture log;
        CheckpointSaveData d;
        EXPECT_FALSE(WriteCheckpointToDisk(d));
        EXPECT_FALSE(IsCheckpointPresent());
        EXPECT_NE(log.out.find("ERROR: cannot save the checkpoint"), std::string::npos);
    }
    gFile = file;
    EXPECT_EQ(testkit::ReadWholeFile(CheckpointPath()), before);
}

TEST_F(CheckpointTest, LongTextsAreCutToTheirFields) {
    CheckpointSaveData d;
    // A field of 128 bytes holds 127 characters and the closing NUL. 300 is cut to 127, 127 fits
    // exactly, and 128 loses its last character.
    d.mapName = std::string(300, 'm');
    d.skyName = std::string(127, 's');
    d.difficulty = std::string(128, 'd');
    d.inventory.weaponName = std::string(200, 'w');
    d.inventory.health = 100;
    ASSERT_TRUE(WriteCheckpointToDisk(d));
    const std::string b = testkit::ReadWholeFile(CheckpointPath());
    // The last byte of a field is its offset + 127. It must be NUL even for a text that was too
    // long, or a reader would run on into the next field.
    EXPECT_EQ(b[1 + 127], '\0');
    EXPECT_EQ(b[129 + 127], '\0');
    EXPECT_EQ(b[257 + 127], '\0');
    EXPECT_EQ(b[468 + 127], '\0');
    EXPECT_EQ(U32At(b, 596), 100u);  // the field after the weapon name is whole

    CheckpointSaveData r;
    ASSERT_TRUE(ReadCheckpointFromDisk(r));
    EXPECT_EQ(r.mapName, std::string(127, 'm'));
    EXPECT_EQ(r.skyName, std::string(127, 's'));
    EXPECT_EQ(r.difficulty, std::string(127, 'd'));
    EXPECT_EQ(r.inventory.weaponName, std::string(127, 'w'));
}

TEST_F(CheckpointTest, ADamagedRecordIsReadWithinItsBounds) {
    // Texts without their NUL and counts beyond their lists.
    std::string b = RecordFile(7);
    // Covers the three texts and stops at 384, so the pickup count at 385 stays 0.
    for (size_t i = 1; i < 385; ++i) b[i] = 'x';
    for (size_t i = 468; i < 596; ++i) b[i] = 'y';
    // One count is the largest possible and the other is just one over its list of 32. Used as
    // they are, they would lead a reader past the end of the lists.
    const struct {
        size_t at;
        uint32_t value;
    } counts[] = {{604, 0xFFFFFFFFu}, {2656, 33}};
    for (const auto &c : counts)
        for (int i = 0; i < 4; ++i) b[c.at + i] = char(c.value >> (8 * i));
    docs.Write("checkpoint", b);
    CheckpointSaveData r;
    ASSERT_TRUE(ReadCheckpointFromDisk(r));
    EXPECT_EQ(r.mapName, std::string(127, 'x'));
    EXPECT_EQ(r.skyName, std::string(127, 'x'));
    EXPECT_EQ(r.difficulty, std::string(127, 'x'));
    EXPECT_EQ(r.inventory.weaponName, std::string(127, 'y'));
    EXPECT_EQ(r.expiredObjectCount, 256u);
    EXPECT_EQ(r.enabledObjectCount, 32u);

    // Counts out of range in memory are stored clamped too.
    r.expiredObjectCount = 1000;
    r.enabledObjectCount = 1000;
    CheckpointRecordBytes out;
    EncodeCheckpointRecord(r, out);
    // The shift binds before the or: 0 | 1 << 8 is 256, the size of the list and not the 1000 held
    // in memory.
    EXPECT_EQ(out[604] | out[605] << 8, 256);
    EXPECT_EQ(out[2656] | out[2657] << 8, 32);
}

TEST_F(CheckpointTest, LongVisibilityListsKeepTheirFirstEntries) {
    std::vector<uint64_t> expired, enabled;
    // Each value tells its position, so the loops below can see that the first 256 and 32 entries
    // were kept, in their order.
    for (uint64_t i = 0; i < 300; ++i) expired.push_back(1000 + i);
    for (uint64_t i = 0; i < 40; ++i) enabled.push_back(5000 + i);
    CheckpointSaveData d;
    d.SetExpiredObjects(expired);
    d.SetEnabledObjects(enabled);
    ASSERT_TRUE(WriteCheckpointToDisk(d));
    CheckpointSaveData r;
    ASSERT_TRUE(ReadCheckpointFromDisk(r));
    ASSERT_EQ(r.expiredObjectCount, 256u);
    ASSERT_EQ(r.enabledObjectCount, 32u);
    for (uint32_t i = 0; i < 256; ++i) EXPECT_EQ(r.expiredObjectNames[i], 1000 + i);
    for (uint32_t i = 0; i < 32; ++i) EXPECT_EQ(r.enabledObjectNames[i], 5000 + i);

    // A shorter list afterwards leaves nothing of the longer one behind.
    d.SetEnabledObjects({7});
    EXPECT_EQ(d.enabledObjectCount, 1u);
    EXPECT_EQ(d.enabledObjectNames[1], 0u);
}

// The pickups counted as taken lie at the far end of the expired names'
// room, their number in the byte after the difficulty: a level resumed from
// the file counts each of them once. As many as the expired names leave room
// for (at most 255); a record without them (written before) reads as none.
TEST_F(CheckpointTest, ThePickupsTakenLieInTheExpiredNamesRoomLeft) {
    // The number kept is the smallest of the pickups taken, 256 less the expired names, and 255,
    // the most one byte can hold. With 250 names expired, 6 of 9 are kept; with none expired, 255
    // of 300, although 256 places are free.
    const struct {
        const char *what;
        uint32_t expired, taken, kept;
    } rows[] = {{"a few", 5, 3, 3}, {"none", 5, 0, 0}, {"as many as there is room for", 250, 9, 6},
                {"at most 255", 0, 300, 255}, {"no room", 256, 4, 0}};
    for (const auto &row : rows) {
        CheckpointSaveData d = FullRecord();
        std::vector<uint64_t> expired;
        for (uint64_t i = 0; i < row.expired; ++i) expired.push_back(100 + i);
        // Replaces the five names that FullRecord has put there.
        d.SetExpiredObjects(expired);
        for (uint64_t i = 0; i < row.taken; ++i) d.stats.pickupsTaken.push_back(0xAB00000000000000ull + i);
        ASSERT_TRUE(WriteCheckpointToDisk(d)) << row.what;
        const std::string b = testkit::ReadWholeFile(CheckpointPath());
        EXPECT_EQ(uint8_t(b[385]), row.kept) << row.what;
        if (row.kept > 0) {
            // The first pickup lies in the last place, at 608 + 2040 = 2648, and the others lie
            // below it, so the two lists grow toward each other.
            EXPECT_EQ(U64At(b, 608 + 8 * 255), 0xAB00000000000000ull) << row.what;
        }
        CheckpointSaveData r;
        ASSERT_TRUE(ReadCheckpointFromDisk(r)) << row.what;
        ASSERT_EQ(r.stats.pickupsTaken.size(), row.kept) << row.what;
        for (uint32_t i = 0; i < row.kept; ++i) EXPECT_EQ(r.stats.pickupsTaken[i], 0xAB00000000000000ull + i);
        EXPECT_EQ(r.expiredObjectCount, row.expired) << row.what;
        // The pickups must not turn up among the expired names after a read, although they share
        // the list's bytes in the file.
        EXPECT_EQ(r.expiredObjectNames, d.expiredObjectNames) << row.what;
        // Written again, the same bytes.
        ASSERT_TRUE(WriteCheckpointToDisk(r));
        EXPECT_EQ(testkit::ReadWholeFile(CheckpointPath()), b) << row.what;
    }
    // An earlier record: nothing in the byte, whatever lies in the room.
    std::string b = RecordFile(7);
    // Fills places 200 to 255 of the list. The count byte is still 0, and the read has to trust it
    // and not the bytes it finds there.
    for (size_t i = 608 + 8 * 200; i < 2656; ++i) b[i] = char(0x5A);
    docs.Write("checkpoint", b);
    CheckpointSaveData r;
    ASSERT_TRUE(ReadCheckpointFromDisk(r));
    EXPECT_TRUE(r.stats.pickupsTaken.empty());
}

TEST_F(CheckpointTest, ADeathBringsOnlyTheSavedPlayTimeUpToDate) {
    CheckpointSaveData d = FullRecord();
    ASSERT_TRUE(WriteCheckpointToDisk(d));
    StatsTracker live;
    // Differs from the saved count on purpose: if the live statistics were stored whole, this
    // number would reach the file.
    live.shotsFired = 5000;
    live.elapsedTicks = 77777777777ull;
    UpdateCheckpointTime(live);
    CheckpointSaveData r;
    ASSERT_TRUE(ReadCheckpointFromDisk(r));
    CheckpointSaveData expected = FullRecord();
    expected.stats.elapsedTicks = 77777777777ull;
    // Comparing the encoded bytes covers every stored field at once and leaves out what the file
    // does not keep.
    CheckpointRecordBytes a, b;
    EncodeCheckpointRecord(r, a);
    EncodeCheckpointRecord(expected, b);
    EXPECT_EQ(a, b);
    EXPECT_EQ(debug.Errors(), "");

    // A death before the first checkpoint: there is none on disk, nothing
    // is wrong, so nothing is said and none is made.
    SetCheckpointFileId(1);
    debug.Clear();
    UpdateCheckpointTime(live);
    // Looks at all the debug output and not just the errors, since this case should say nothing
    // whatsoever.
    EXPECT_EQ(debug.All(), "");
    EXPECT_NE(access(CheckpointPath("checkpointb").c_str(), F_OK), 0);

    // A file that cannot be read as a checkpoint is worth the line.
    FILE *damaged = fopen(CheckpointPath("checkpointb").c_str(), "wb");
    ASSERT_NE(damaged, nullptr);
    // Too short, and its first byte is the letter n and not version 7.
    fputs("not a checkpoint", damaged);
    fclose(damaged);
    UpdateCheckpointTime(live);
    // Searched for and not compared whole, since the read may add a line with its own reason.
    EXPECT_NE(debug.Errors().find("Error reading checkpoint from disk\n"), std::string::npos) << debug.Errors();
}

// Every start of the front end removes the bonus checkpoint, mostly when
// there is none: only a file that stays is worth a line.
TEST_F(CheckpointTest, RemovingIsSilentUnlessTheFileStays) {
    SetCheckpointFileId(1);
    RemoveCheckpoint();
    EXPECT_EQ(debug.Errors(), "");

    CheckpointSaveData record = FullRecord();
    ASSERT_TRUE(WriteCheckpointToDisk(record));
    ASSERT_TRUE(IsCheckpointPresent());
    RemoveCheckpoint();
    EXPECT_FALSE(IsCheckpointPresent());
    EXPECT_EQ(debug.Errors(), "");

    // A folder in its place (not empty) cannot be unlinked.
    ASSERT_EQ(mkdir(CheckpointPath("checkpointb").c_str(), 0755), 0);
    // The inner folder matters: the C library's remove also takes away an empty folder, and the
    // call would then succeed.
    ASSERT_EQ(mkdir((CheckpointPath("checkpointb") + "/inside").c_str(), 0755), 0);
    RemoveCheckpoint();
    EXPECT_EQ(debug.Errors(), "Error removing checkpoint file\n");
    // From the inside out, because rmdir refuses a folder that still holds something.
    rmdir((CheckpointPath("checkpointb") + "/inside").c_str());
    rmdir(CheckpointPath("checkpointb").c_str());
}

TEST_F(CheckpointTest, SaveAndLoadGoThroughTheGameModule) {
    // The object is never passed to the functions below; SaveCheckpoint and LoadCheckpoint find
    // the current game module and its hooks by themselves.
    CheckpointGame game;
    game.toSave = FullRecord();
    SaveCheckpoint();
    EXPECT_EQ(game.saves, 1);
    EXPECT_TRUE(IsCheckpointPresent());
    LoadCheckpoint();
    ASSERT_EQ(game.loads, 1);
    EXPECT_EQ(game.loaded.mapName, "level4");
    EXPECT_EQ(game.loaded.stats.elapsedTicks, game.toSave.stats.elapsedTicks);
    EXPECT_EQ(game.loaded.inventory.weaponName, "weapon_chaingun");

    // Nothing to load: the game module is not asked.
    RemoveCheckpoint();
    debug.Clear();
    LoadCheckpoint();
    // Still 1 from the load above. Unlike UpdateCheckpointTime, which stays silent without a file,
    // LoadCheckpoint reports the missing file as an error.
    EXPECT_EQ(game.loads, 1);
    EXPECT_EQ(debug.Errors(), "Error reading checkpoint from disk\n");
}

TEST_F(CheckpointTest, WithoutAGameModuleNothingIsSaved) {
    testkit::GameDouble plain;  // a game without checkpoint hooks
    // With no hooks there is nobody to fill the record. The save reports a failure and writes no
    // file, so no empty checkpoint can be mistaken for progress.
    SaveCheckpoint();
    EXPECT_FALSE(IsCheckpointPresent());
    EXPECT_EQ(debug.Errors(), "Error writing checkpoint to disk\n");
}

TEST_F(CheckpointTest, TheEndOfALevelSavesTheStartOfTheNext) {
    CheckpointSaveData d = FullRecord();
    Properties next;
    next.Set("mapname", "level5");
    next.Set("skyname", "skydome_hell");
    // Changes the record in place: map, sky, statistics, time, position and both lists start
    // afresh, while difficulty and inventory pass through, so the caller has to fill those in.
    FillEndOfLevelCheckpoint(d, next);
    EXPECT_EQ(d.mapName, "level5");
    EXPECT_EQ(d.skyName, "skydome_hell");
    EXPECT_EQ(d.difficulty, "veteran");  // the caller's
    EXPECT_EQ(d.stats.shotsFired, 0u);
    EXPECT_EQ(d.stats.elapsedTicks, 0u);
    EXPECT_EQ(d.stats.lastTick, 0u);
    EXPECT_EQ(d.gameTimeSeconds, 0.0f);
    EXPECT_EQ(d.checkpointNumber, 1.0f);
    EXPECT_EQ(d.railPosition, 0.0f);
    EXPECT_EQ(d.expiredObjectCount, 0u);
    EXPECT_EQ(d.enabledObjectCount, 0u);
    // The names are cleared as well as their count.
    EXPECT_EQ(d.expiredObjectNames[0], 0u);
    EXPECT_EQ(d.inventory.weaponName, "weapon_chaingun");  // the caller's

    // After the bonus level the next level is the front end, without a sky.
    Properties menu;
    menu.Set("mapname", "mainmenu");
    // The same record is used again and still holds the sky of the level before; a missing skyname
    // has to empty it and is no error.
    FillEndOfLevelCheckpoint(d, menu);
    EXPECT_EQ(d.mapName, "mainmenu");
    EXPECT_EQ(d.skyName, "");
    EXPECT_EQ(debug.Errors(), "");

    // The map name, unlike the sky, is required: its absence is reported, and the old name is
    // cleared all the same.
    FillEndOfLevelCheckpoint(d, Properties());
    EXPECT_EQ(d.mapName, "");
    EXPECT_EQ(debug.Errors(), "ERROR: Missing required property 'mapname'\n");
}

}  // namespace

TEST_F(CheckpointTest, ACheckpointLongerThanARecordIsSetAside) {
    CheckpointSaveData whole = FullRecord();
    ASSERT_TRUE(WriteCheckpointToDisk(whole));
    const std::string record = testkit::ReadWholeFile(CheckpointPath());
    // 300 << 20 >> 10 is 307200, the same number as the 300 << 10 in the message below.
    docs.Write("checkpoint", record + std::string(300 << 20 >> 10, 'z'));
    LogCapture log;
    CheckpointSaveData r;
    r.mapName = "untouched";
    EXPECT_FALSE(ReadCheckpointFromDisk(r));
    EXPECT_EQ(r.mapName, "untouched");
    const std::string lead = "ERROR: the checkpoint '" + CheckpointPath() + "' is larger than any checkpoint (" +
                             std::to_string(record.size() + (300 << 10)) + " bytes, at most " +
                             std::to_string(record.size()) + "); kept as '";
    // Searching backward from position 0 can match at the very start alone, so this tests how the
    // line begins. The name the file is kept under follows and is left open.
    ASSERT_EQ(log.out.rfind(lead, 0), 0u) << log.out;
    // The file has been moved out of the way, so the checkpoint's own name is free again.
    EXPECT_FALSE(IsCheckpointPresent());
    // The next save is whole again.
    ASSERT_TRUE(WriteCheckpointToDisk(whole));
    EXPECT_TRUE(ReadCheckpointFromDisk(r));
}

TEST_F(CheckpointTest, AtStartTheTemporariesOfAKilledSaveAreRemoved) {
    // What WriteFileAtomically leaves when killed, old and fresh, beside the
    // game's own files; and names that only look alike.
    const std::vector<std::string> stale = {"checkpoint.tmpAb3xYz", "checkpointc.tmp000000", "challenges.tmpqwerty",
                                            "defaults.json.tmpZZZZZZ"};
    // Each of these misses the pattern in one way: no suffix at all, five characters, seven, a
    // dash among the six, a name that is not the game's, and a plain note.
    const std::vector<std::string> kept = {"checkpoint",           "checkpoint.tmpAb3xY", "checkpoint.tmpAb3xYz9",
                                           "checkpoint.tmp-b3xYz", "mine.tmpAb3xYz",      "notes.txt"};
    for (const std::string &name : stale) docs.Write(name, "partial");
    for (const std::string &name : kept) docs.Write(name, "keep");
    // Its name fits the pattern, so its recent time is what has to save it.
    docs.Write("checkpoint.tmpFRESH1", "being written by a second copy of the game");
    // Old enough to be stale; the fresh one keeps its time.
    for (const std::string &name : stale) {
        // Access and modification time, in seconds since the epoch: years in the past, far older
        // than any save still being written.
        struct timeval times[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(utimes(docs.File(name).c_str(), times), 0);
    }
    struct timeval old[2] = {{1000000000, 0}, {1000000000, 0}};
    // These are made just as old, so that nothing but the name can be what keeps them.
    for (const std::string &name : kept) ASSERT_EQ(utimes(docs.File(name).c_str(), old), 0);
    // A folder and a link under such a name are no temporary of ours.
    ASSERT_EQ(mkdir(docs.File("checkpoint.tmpFOLDER").c_str(), 0755), 0);
    ASSERT_EQ(symlink(docs.File("notes.txt").c_str(), docs.File("checkpoint.tmpLINKED").c_str()), 0);

    RemoveStaleSaveTemporaries();

    // lstat looks at the link itself; stat would follow it and answer for notes.txt.
    struct stat info;
    for (const std::string &name : stale) EXPECT_NE(lstat(docs.File(name).c_str(), &info), 0) << name;
    for (const std::string &name : kept) EXPECT_EQ(lstat(docs.File(name).c_str(), &info), 0) << name;
    for (const char *name : {"checkpoint.tmpFRESH1", "checkpoint.tmpFOLDER", "checkpoint.tmpLINKED"})
        EXPECT_EQ(lstat(docs.File(name).c_str(), &info), 0) << name;
}

// The menus offer a checkpoint (Resume lit, New Game asking to overwrite) when
// it is present: a file the read refuses is never present, and asking leaves
// it where it is for the read to set aside.
TEST_F(CheckpointTest, AFileTheReadRefusesIsNotPresent) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const struct {
        // A pointer to a member, so that each row can name the field it spoils and one loop serves
        // all three.
        float CheckpointSaveData::*field;
        float value;
        const char *name;
    } cases[] = {{&CheckpointSaveData::gameTimeSeconds, nan, "play time"},
                 {&CheckpointSaveData::gameTimeSeconds, -inf, "play time"},
                 {&CheckpointSaveData::checkpointNumber, inf, "checkpoint number"},
                 {&CheckpointSaveData::checkpointNumber, -nan, "checkpoint number"},
                 {&CheckpointSaveData::railPosition, inf, "rail position"},
                 {&CheckpointSaveData::railPosition, nan, "rail position"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.value);
        CheckpointSaveData bad = FullRecord();
        bad.*c.field = c.value;
        CheckpointRecordBytes bytes;
        // Encoding does not check the numbers. WriteCheckpointToDisk would refuse this record, so
        // the file has to be made by hand.
        EncodeCheckpointRecord(bad, bytes);
        const std::string file(bytes.begin(), bytes.end());
        docs.Write("checkpoint", file);
        LogCapture log;
        EXPECT_FALSE(IsCheckpointPresent());
        // The menus may ask often, so the question must neither log nor move the file. The read
        // comes last because it is what sets the file aside.
        EXPECT_TRUE(log.out.empty()) << log.out;
        EXPECT_EQ(testkit::ReadWholeFile(CheckpointPath()), file);
        CheckpointSaveData read;
        EXPECT_FALSE(ReadCheckpointFromDisk(read));
    }
    // The largest finite numbers are a checkpoint like any other.
    CheckpointSaveData edge = FullRecord();
    edge.gameTimeSeconds = std::numeric_limits<float>::max();
    edge.railPosition = -std::numeric_limits<float>::max();
    // The smallest number above zero is finite too; a check that accepted only normal numbers
    // would refuse it.
    edge.checkpointNumber = std::numeric_limits<float>::denorm_min();
    CheckpointRecordBytes bytes;
    EncodeCheckpointRecord(edge, bytes);
    docs.Write("checkpoint", std::string(bytes.begin(), bytes.end()));
    EXPECT_TRUE(IsCheckpointPresent());
    CheckpointSaveData read;
    EXPECT_TRUE(ReadCheckpointFromDisk(read));
}

// A checkpoint whose numbers are not finite would resume a level whose walls
// are not drawn and whose ride never moves: none is ever written, and one
// found on disk is set aside like any damaged checkpoint.
TEST_F(CheckpointTest, ANumberThatIsNotFiniteIsNeverSavedAndSetAsideWhenRead) {
    const CheckpointSaveData whole = FullRecord();
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const struct {
        float CheckpointSaveData::*field;
        float value;
        const char *name;
    } cases[] = {
        {&CheckpointSaveData::railPosition, nan, "rail position"},
        {&CheckpointSaveData::railPosition, -inf, "rail position"},
        {&CheckpointSaveData::gameTimeSeconds, inf, "play time"},
        {&CheckpointSaveData::checkpointNumber, nan, "checkpoint number"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CheckpointSaveData good = whole;
        // Puts a valid file in place first, so that there is something the refused write could
        // have damaged.
        ASSERT_TRUE(WriteCheckpointToDisk(good));
        const std::string before = testkit::ReadWholeFile(CheckpointPath());
        CheckpointSaveData bad = whole;
        bad.*c.field = c.value;
        {
            // This capture ends with its block, before the second one begins, so each sees the
            // lines of its own step.
            LogCapture log;
            EXPECT_FALSE(WriteCheckpointToDisk(bad));
            EXPECT_EQ(log.out, "ERROR: cannot save the checkpoint '" + CheckpointPath() + "' (its " + c.name +
                                   " is not a finite number); the previous one is kept\n");
        }
        EXPECT_EQ(testkit::ReadWholeFile(CheckpointPath()), before);

        // The same number written into the file by anything else.
        CheckpointRecordBytes bytes;
        EncodeCheckpointRecord(bad, bytes);
        // Replaces the valid file left by the refused write; the read below has to find the bad
        // number by itself.
        docs.Write("checkpoint", std::string(bytes.begin(), bytes.end()));
        LogCapture log;
        CheckpointSaveData read;
        read.mapName = "untouched";
        EXPECT_FALSE(ReadCheckpointFromDisk(read));
        EXPECT_EQ(read.mapName, "untouched");
        const std::string lead = "ERROR: the checkpoint '" + CheckpointPath() + "' holds a " + c.name +
                                 " that is not a finite number; kept as '";
        // Only the beginning and the end of the line are compared, because the name given to the
        // file set aside stands between them.
        EXPECT_EQ(log.out.rfind(lead, 0), 0u) << log.out;
        EXPECT_NE(log.out.find("it is ignored\n"), std::string::npos) << log.out;
        // A single line end means a single message: no second complaint is logged for the same
        // file.
        EXPECT_EQ(std::count(log.out.begin(), log.out.end(), '\n'), 1) << log.out;
        EXPECT_FALSE(IsCheckpointPresent());
    }
}

// A documents folder that cannot be made leaves nowhere to save: the
// checkpoint and the settings are refused, each save with its own line, and
// nothing is written into the resource folder or the working folder, as
// was once done when the write path fell back to the resource folder.
TEST_F(CheckpointTest, WithoutADocumentsFolderNoSaveGoesAstray) {
    // A plain file at the very path given as the documents folder, so the folder can neither be
    // made nor used.
    docs.Write("taken", "x");
    env.Set("TOLVANE_DOCUMENTS", (docs.Path() + "/taken").c_str());
    // The module is made anew so that it looks at the changed setting; the old one already has a
    // folder.
    gFile.reset();
    ASSERT_TRUE(SystemModuleFile::Create());
    {
        LogCapture log;
        gFile->SetBasePath(resources.Path() + "/");
    }
    // Empty means that there is nowhere to write. Callers have to check for that, since joining a
    // file name to it would give a path in the working folder.
    EXPECT_EQ(gFile->GetBaseWritePath(), "");
    UserDefaults::Standard().OpenWithoutFolder();
    // Twice, because each failed save has to speak for itself; a message given just once would
    // fail the second round.
    for (int save = 0; save < 2; ++save) {
        SCOPED_TRACE(save);
        LogCapture log;
        CheckpointSaveData d;
        d.mapName = "level1";
        EXPECT_FALSE(WriteCheckpointToDisk(d));
        EXPECT_FALSE(IsCheckpointPresent());
        // Going back to the menu removes the checkpoint: there is none, and
        // that is nothing to report.
        RemoveCheckpoint();
        // True in the first round and false in the second, so both rounds have a real change to
        // save.
        UserDefaults::Standard().SetBool("sound", save == 0);
        EXPECT_FALSE(UserDefaults::Standard().Synchronize());
        // The refused change is no longer waiting after the first call, so repeating the call
        // without a new change neither fails nor logs.
        EXPECT_TRUE(UserDefaults::Standard().Synchronize()) << "nothing new to save";
        // An exact match, so the presence check and the removal above are shown to be silent as
        // well.
        EXPECT_EQ(log.out,
                  "ERROR: cannot save the checkpoint (no documents folder)\n"
                  "ERROR: cannot save the settings (no documents folder)\n");
    }
    EXPECT_EQ(debug.Errors(), "ERROR: cannot create the documents folder '" + docs.Path() +
                                  "/taken' (Not a directory); progress and settings will not be kept\n")
        << "the missing folder is said once, when it is looked for";
    EXPECT_TRUE(UserDefaults::Standard().GetBool("sound") == false) << "the change is kept in memory";
    // The bare name looks in the working folder, the other in the resources. A stream that is not
    // good means that no such file could be opened there.
    for (const char *name : {"checkpoint", "defaults.json", "userdefaults.json"}) {
        EXPECT_FALSE(std::ifstream(resources.File(name)).good()) << name;
        EXPECT_FALSE(std::ifstream(name).good()) << name;
    }
}
