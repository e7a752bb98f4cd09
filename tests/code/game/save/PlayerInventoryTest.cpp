#include <gtest/gtest.h>

#include <array>
#include <string>

#include "Util/ByteReader.h"
#include "code/game/player/PlayerFixture.h"
#include "code/game/save/PlayerInventory.h"
#include "kit/LogCapture.h"

using namespace playertest;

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

    // A name without its NUL stops at the field's end.
    bytes[156] = 1;
    for (size_t i = 24; i < 152; ++i) bytes[i] = 'n';
    ASSERT_TRUE(read.Decode(bytes.data()));
    EXPECT_EQ(read.weaponName, std::string(127, 'n'));
    EXPECT_EQ(read.health, 57);
}

class PlayerInventoryTest : public PlayerTest {
protected:
    // A second player beside the first, as the next level builds it.
    boost::shared_ptr<Player> SpawnNamed(const char *playerName) {
        Properties p;
        p.Set("classname", "Player");
        p.Set("name", playerName);
        return boost::dynamic_pointer_cast<Player>(game->objects.Instance(p));
    }
    static Properties Sized(const char *weaponName, float magazine) {
        Properties p = WeaponBag(weaponName);
        p.Set("magazine_size", magazine);
        return p;
    }
};

TEST_F(PlayerInventoryTest, ASavedPlayerIsRestoredIntoTheNextLevelsPlayer) {
    boost::shared_ptr<Player> before = SpawnPlayer();
    boost::shared_ptr<Weapon> gun = Give(*before, Sized("machinegun", 50));
    boost::shared_ptr<Weapon> shotgun = Give(*before, Sized("shotgun", 8));
    ASSERT_TRUE(gun && shotgun);
    gun->SetMagazineCount(30);
    before->SetAmmoCountForType(Shells, 40);
    before->SetAmmoCountForType(Cells, 0);
    before->SetAmmoCountForType(Bullets, 120);
    before->health = 57;

    PlayerInventory inv;
    inv.Save(before.get());
    EXPECT_TRUE(inv.valid);
    EXPECT_EQ(inv.shells, 40u);
    EXPECT_EQ(inv.bullets, 120u);
    EXPECT_EQ(inv.magazines[0], 30);
    EXPECT_EQ(inv.magazines[1], 8);
    EXPECT_EQ(inv.magazines[2], 0);
    EXPECT_EQ(inv.weaponName, "shotgun");
    EXPECT_EQ(inv.health, 57);

    // The level ends: its objects go.
    before->RemoveAllWeaponsAndAmmo();
    before->ReleaseFromManager();
    gun.reset();
    shotgun.reset();
    before.reset();

    // The next level gives the same weapons, the machine gun last and with a smaller magazine.
    boost::shared_ptr<Player> after = SpawnPlayer();
    boost::shared_ptr<Weapon> nextShotgun = Give(*after, Sized("shotgun", 8));
    boost::shared_ptr<Weapon> nextGun = Give(*after, Sized("machinegun", 20));
    after->health = 12;
    // Above the level's cap of 200, and kept so until the next addition.
    inv.bullets = 300;
    inv.Restore(after.get());
    EXPECT_EQ(after->GetAmmoCountForType(Shells), 40u);
    EXPECT_EQ(after->GetAmmoCountForType(Cells), 0u);
    EXPECT_EQ(after->GetAmmoCountForType(Bullets), 300u);
    EXPECT_EQ(after->GetCurrentWeapon(), nextShotgun.get());
    EXPECT_EQ(nextGun->magazineCount, 20);
    EXPECT_EQ(nextShotgun->magazineCount, 8);
    // Whatever the record says, a restore starts whole.
    EXPECT_EQ(after->health, 100);
    EXPECT_TRUE(inv.valid);
}

TEST_F(PlayerInventoryTest, AnEmptyNameChoosesTheThirdSlotAndNothingComesFromAnInvalidRecord) {
    boost::shared_ptr<Player> player = SpawnPlayer();
    boost::shared_ptr<Weapon> nova = Give(*player, WeaponBag("nova"));
    boost::shared_ptr<Weapon> gun = Give(*player, WeaponBag("machinegun"));
    ASSERT_EQ(player->GetCurrentWeapon(), gun.get());

    PlayerInventory empty;
    empty.Save(nullptr);
    EXPECT_FALSE(empty.valid);
    player->health = 40;
    empty.Restore(player.get());
    EXPECT_EQ(player->health, 40);

    PlayerInventory unarmed;
    unarmed.valid = true;
    unarmed.Restore(player.get());
    EXPECT_EQ(player->GetCurrentWeapon(), nova.get());

    // Without a weapon in the empty name's slot the current one stays.
    boost::shared_ptr<Player> other = SpawnNamed("player2");
    boost::shared_ptr<Weapon> shotgun = Give(*other, WeaponBag("shotgun"));
    unarmed.Restore(other.get());
    EXPECT_EQ(other->GetCurrentWeapon(), shotgun.get());
    unarmed.Restore(nullptr);
}

}  // namespace
