#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "Util/ByteReader.h"
#include "code/game/save/PlayerInventory.h"
#include "kit/LogCapture.h"

namespace {

typedef std::array<unsigned char, PlayerInventory::kRecordSize> Record;

// The record of a player who ended a level with these.
PlayerInventory Example() {
    PlayerInventory inv;
    inv.shells = 40;
    inv.cells = 0;
    inv.bullets = 120;
    inv.magazines[0] = 30;
    inv.magazines[1] = 8;
    inv.magazines[2] = 0;
    inv.weaponName = "shotgun";
    inv.health = 57;
    inv.valid = true;
    return inv;
}

uint32_t U32At(const Record &r, size_t at) { return ByteReader::LoadU32(&r[at]); }

TEST(PlayerInventoryRecord, TheExampleLiesByteForByteAndReadsBackTheSame) {
    Record bytes;
    bytes.fill(0xAB);
    Example().Encode(bytes.data());
    const struct {
        size_t at;
        uint32_t value;
    } fields[] = {{0, 40}, {4, 0}, {8, 120}, {12, 30}, {16, 8}, {20, 0}, {152, 57}};
    for (const auto &f : fields) EXPECT_EQ(U32At(bytes, f.at), f.value) << "offset " << f.at;
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&bytes[24])), "shotgun");
    for (size_t i = 24 + 7; i < 152; ++i) ASSERT_EQ(bytes[i], 0) << "name byte " << i;
    EXPECT_EQ(bytes[156], 1);
    // The padding is written, as 0.
    for (size_t i = 157; i < 160; ++i) EXPECT_EQ(bytes[i], 0) << "padding " << i;

    PlayerInventory read;
    ASSERT_TRUE(read.Decode(bytes.data()));
    Record again;
    read.Encode(again.data());
    EXPECT_EQ(again, bytes);
    EXPECT_EQ(read.shells, 40u);
    EXPECT_EQ(read.bullets, 120u);
    EXPECT_EQ(read.weaponName, "shotgun");
    EXPECT_EQ(read.health, 57);
    EXPECT_TRUE(read.valid);
}

TEST(PlayerInventoryRecord, DamagedBytesAreReadSafely) {
    Record bytes;
    Example().Encode(bytes.data());
    // Padding is not read.
    bytes[157] = bytes[158] = bytes[159] = 0xFF;
    // A negative magazine is empty, not a huge one.
    for (int i = 0; i < 4; ++i) bytes[16 + i] = 0xFF;
    PlayerInventory read;
    ASSERT_TRUE(read.Decode(bytes.data()));
    EXPECT_EQ(read.magazines[1], 0);
    EXPECT_EQ(read.magazines[0], 30);

    // The valid flag is 0 or 1 only; any other byte refuses the whole record.
    const struct {
        unsigned char byte;
        bool accepted;
        bool valid;
    } rows[] = {{0, true, false}, {1, true, true}, {2, false, false}, {0xFF, false, false}};
    for (const auto &row : rows) {
        bytes[156] = row.byte;
        testkit::LogCapture log;
        PlayerInventory r = Example();
        EXPECT_EQ(r.Decode(bytes.data()), row.accepted) << int(row.byte);
        EXPECT_EQ(r.valid, row.valid) << int(row.byte);
        if (!row.accepted) {
            EXPECT_EQ(r.shells, 0u);
            EXPECT_TRUE(r.weaponName.empty());
            EXPECT_NE(log.errors.find("ERROR: the saved inventory is damaged (valid byte"), std::string::npos);
        }
    }

    // A name without its NUL stops at the field's end, with no weapons held after it.
    bytes[156] = 1;
    for (size_t i = 24; i < 152; ++i) bytes[i] = 'n';
    ASSERT_TRUE(read.Decode(bytes.data()));
    EXPECT_EQ(read.weaponName, std::string(127, 'n'));
    EXPECT_TRUE(read.weaponsHeld.empty());
    EXPECT_EQ(read.health, 57);
    // A held name without its NUL at the field's end is not read.
    Example().Encode(bytes.data());
    for (size_t i = 24 + 8; i < 152; ++i) bytes[i] = 'h';
    ASSERT_TRUE(read.Decode(bytes.data()));
    EXPECT_EQ(read.weaponName, "shotgun");
    EXPECT_TRUE(read.weaponsHeld.empty());
}

// The weapons held follow the name in hand in its field, each ended by its
// NUL; an earlier record (zeros after the name) holds none; those that do
// not fit whole are left out.
TEST(PlayerInventoryRecord, TheWeaponsHeldFollowTheNameInHand) {
    const struct {
        const char *what;
        std::string inHand;
        std::vector<std::string> held, read;
    } rows[] = {
        {"three", "nova", {"shotgun", "nova", "minigun"}, {"shotgun", "nova", "minigun"}},
        {"none", "minigun", {}, {}},
        {"an empty name ends the list", "minigun", {"shotgun", "", "nova"}, {"shotgun"}},
        {"only whole names", std::string(110, 'w'), {"shotgun", "nova", "minigun"}, {"shotgun", "nova"}},
        {"no room after a full name", std::string(127, 'w'), {"shotgun"}, {}},
    };
    for (const auto &row : rows) {
        PlayerInventory inv = Example();
        inv.weaponName = row.inHand;
        inv.weaponsHeld = row.held;
        Record bytes;
        inv.Encode(bytes.data());
        EXPECT_EQ(bytes[151], 0) << row.what << ": the field's last byte stays 0";
        PlayerInventory read;
        ASSERT_TRUE(read.Decode(bytes.data())) << row.what;
        EXPECT_EQ(read.weaponName, row.inHand.substr(0, 127)) << row.what;
        EXPECT_EQ(read.weaponsHeld, row.read) << row.what;
        EXPECT_EQ(read.health, 57) << row.what;
    }
}

}  // namespace
