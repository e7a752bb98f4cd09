#include <gtest/gtest.h>

#include "code/game/player/PlayerKit.h"
#include "code/game/save/PlayerInventory.h"

using namespace playertest;

namespace {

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
    SaveInventory(inv, before.get());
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
    RestoreInventory(inv, after.get());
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
    SaveInventory(empty, nullptr);
    EXPECT_FALSE(empty.valid);
    player->health = 40;
    RestoreInventory(empty, player.get());
    EXPECT_EQ(player->health, 40);

    PlayerInventory unarmed;
    unarmed.valid = true;
    RestoreInventory(unarmed, player.get());
    EXPECT_EQ(player->GetCurrentWeapon(), nova.get());

    // Without a weapon in the empty name's slot the current one stays.
    boost::shared_ptr<Player> other = SpawnNamed("player2");
    boost::shared_ptr<Weapon> shotgun = Give(*other, WeaponBag("shotgun"));
    RestoreInventory(unarmed, other.get());
    EXPECT_EQ(other->GetCurrentWeapon(), shotgun.get());
    RestoreInventory(unarmed, nullptr);
}

}  // namespace
