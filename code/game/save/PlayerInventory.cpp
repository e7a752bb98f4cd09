#include "code/game/save/PlayerInventory.h"

#include <algorithm>
#include <cstring>

#include "Util/ByteReader.h"
#include "Util/Log.h"

namespace {

// Where each field lies in the record. The counts go shells, cells,
// bullets, not in the kinds' numeric order.
enum : size_t {
    kOffShells = 0,
    kOffCells = 4,
    kOffBullets = 8,
    kOffMagazines = 12,
    kOffWeaponName = 24,
    kOffHealth = 152,
    kOffValid = 156,
};

const int kSlots = 3;

}  // namespace

void PlayerInventory::Encode(unsigned char *out) const {
    std::memset(out, 0, kRecordSize);
    ByteReader::StoreU32(out + kOffShells, shells);
    ByteReader::StoreU32(out + kOffCells, cells);
    ByteReader::StoreU32(out + kOffBullets, bullets);
    for (int slot = 0; slot < kSlots; ++slot)
        ByteReader::StoreU32(out + kOffMagazines + 4 * slot, uint32_t(magazines[slot]));
    // The field always keeps its terminating NUL; the weapons held follow
    // the name, each with its own, as long as they fit whole.
    size_t used = std::min(weaponName.size(), kNameField - 1);
    std::memcpy(out + kOffWeaponName, weaponName.data(), used);
    ++used;
    for (const std::string &held : weaponsHeld) {
        if (held.empty() || used + held.size() + 1 > kNameField - 1) break;
        std::memcpy(out + kOffWeaponName + used, held.data(), held.size());
        used += held.size() + 1;
    }
    ByteReader::StoreU32(out + kOffHealth, uint32_t(health));
    out[kOffValid] = valid ? 1 : 0;
}

bool PlayerInventory::Decode(const unsigned char *in) {
    Reset();
    const unsigned char validByte = in[kOffValid];
    if (validByte > 1) {
        Log(kLogError, "ERROR: the saved inventory is damaged (valid byte %u); the player keeps what the level gives\n",
            unsigned(validByte));
        return false;
    }
    valid = validByte == 1;
    shells = ByteReader::LoadU32(in + kOffShells);
    cells = ByteReader::LoadU32(in + kOffCells);
    bullets = ByteReader::LoadU32(in + kOffBullets);
    for (int slot = 0; slot < kSlots; ++slot) {
        const int32_t count = int32_t(ByteReader::LoadU32(in + kOffMagazines + 4 * slot));
        magazines[slot] = std::max(count, 0);
    }
    // Up to the NUL, and never past the field even when a damaged file has none.
    const char *name = reinterpret_cast<const char *>(in + kOffWeaponName);
    const void *nul = std::memchr(name, 0, kNameField - 1);
    weaponName.assign(name, nul ? size_t(static_cast<const char *>(nul) - name) : kNameField - 1);
    // After it the weapons held, up to an empty name or the field's last byte.
    for (size_t at = weaponName.size() + 1; at < kNameField - 1;) {
        const void *end = std::memchr(name + at, 0, kNameField - 1 - at);
        if (!end) break;
        const size_t length = size_t(static_cast<const char *>(end) - (name + at));
        if (length == 0) break;
        weaponsHeld.emplace_back(name + at, length);
        at += length + 1;
    }
    health = int32_t(ByteReader::LoadU32(in + kOffHealth));
    return true;
}
