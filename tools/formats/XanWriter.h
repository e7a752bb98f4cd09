#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "formats/Bytes.h"

// Writer of ".xan" animation groups: the magic "XANv0002", then records of a
// 280-byte header (256-byte name, two unused words, key counts, key offsets
// from the record's start) followed by the position keys (frame u32, x, y, z)
// and the rotation keys (frame u32, x, y, z, w).
namespace formats {

using XanBytes = Bytes;

struct XanPosKey {
    uint32_t frame;
    float x, y, z;
};
struct XanRotKey {
    uint32_t frame;
    float x, y, z, w;
};

struct XanAnimation {
    std::string name;
    std::vector<XanPosKey> pos;
    std::vector<XanRotKey> rot;
};

// Byte offsets in a record.
constexpr size_t kXanNumPosKeys = 264;
constexpr size_t kXanNumRotKeys = 268;
constexpr size_t kXanPosKeysOffset = 272;
constexpr size_t kXanRotKeysOffset = 276;
constexpr size_t kXanRecordHeader = 280;
// The longest name a record holds; its byte 255 stays NUL.
constexpr size_t kXanMaxName = 255;

// One record: the header, the position keys right after it, then the
// rotation keys. The name is cut to 255 bytes.
XanBytes XanRecord(const XanAnimation &anim);
// The magic followed by the records.
XanBytes XanFile(const std::vector<XanAnimation> &anims);

// Little-endian stores into bytes already there.
inline void XanPutU32(XanBytes &bytes, size_t at, uint32_t value) { SetU32(bytes, at, value); }

}  // namespace formats
