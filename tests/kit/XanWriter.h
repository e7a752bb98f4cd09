#pragma once
#include <boost/shared_array.hpp>
#include <cstdint>
#include <string>
#include <vector>

// Writer of ".xan" animation files ("XANv0002") for tests and content tools.
namespace testkit {

using XanBytes = std::vector<uint8_t>;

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

// One record: the header, the position keys right after it, then the
// rotation keys. The name is cut to 255 bytes.
XanBytes XanRecord(const XanAnimation &anim);
// The magic followed by the records.
XanBytes XanFile(const std::vector<XanAnimation> &anims);

// Little-endian stores into bytes already there.
void XanPutU32(XanBytes &bytes, size_t at, uint32_t value);

// A block the group can take, as the scene makes it from a loaded file.
boost::shared_array<unsigned char> XanBlock(const XanBytes &bytes);

}  // namespace testkit
