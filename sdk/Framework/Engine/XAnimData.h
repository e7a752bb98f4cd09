#pragma once
#include <cstdint>
#include <cstring>

// The eight bytes a level's animation file starts with.
#define XANIM_FILE_VERSION "XANv0002"

// One position key as stored: 16 bytes, little-endian.
struct XAnimPosKey {
    uint32_t frame;
    float x, y, z;
};

// One rotation key as stored: 20 bytes; a quaternion x, y, z, w used as is.
struct XAnimRotKey {
    uint32_t frame;
    float x, y, z, w;
};

static_assert(sizeof(XAnimPosKey) == 16, "position keys are 16 bytes in the file");
static_assert(sizeof(XAnimRotKey) == 20, "rotation keys are 20 bytes in the file");

// One animation of a group. The key tables stay in the group's block, where
// the file put them: keys are copied out on use since a table need not be
// aligned. The block must outlive every player of the animation.
struct XAnimData {
    // Into the block; NUL-terminated within its 256 bytes.
    const char *name;
    uint32_t numPosKeys;
    uint32_t numRotKeys;
    // Null for an empty track.
    const unsigned char *posKeys;
    const unsigned char *rotKeys;

    // i must be below the track's count.
    XAnimPosKey PosKey(uint32_t i) const {
        XAnimPosKey key;
        memcpy(&key, posKeys + size_t(i) * sizeof(XAnimPosKey), sizeof key);
        return key;
    }
    XAnimRotKey RotKey(uint32_t i) const {
        XAnimRotKey key;
        memcpy(&key, rotKeys + size_t(i) * sizeof(XAnimRotKey), sizeof key);
        return key;
    }
};

// Sizes in the file.
constexpr uint32_t kXAnimMagicSize = 8;
constexpr uint32_t kXAnimNameSize = 256;
constexpr uint32_t kXAnimRecordHeaderSize = 280;
