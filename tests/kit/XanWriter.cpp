#include "kit/XanWriter.h"

#include <cstring>

namespace testkit {

namespace {

void AppendU32(XanBytes &out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

void AppendF32(XanBytes &out, float value) {
    uint32_t bits;
    memcpy(&bits, &value, sizeof bits);
    AppendU32(out, bits);
}

}  // namespace

void XanPutU32(XanBytes &bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.at(at + i) = uint8_t(value >> (8 * i));
}

XanBytes XanRecord(const XanAnimation &anim) {
    XanBytes out(256, 0);
    memcpy(out.data(), anim.name.data(), anim.name.size() < 255 ? anim.name.size() : 255);
    AppendU32(out, 0);
    AppendU32(out, 0);
    AppendU32(out, uint32_t(anim.pos.size()));
    AppendU32(out, uint32_t(anim.rot.size()));
    AppendU32(out, uint32_t(kXanRecordHeader));
    AppendU32(out, uint32_t(kXanRecordHeader + 16 * anim.pos.size()));
    for (const XanPosKey &k : anim.pos) {
        AppendU32(out, k.frame);
        AppendF32(out, k.x);
        AppendF32(out, k.y);
        AppendF32(out, k.z);
    }
    for (const XanRotKey &k : anim.rot) {
        AppendU32(out, k.frame);
        AppendF32(out, k.x);
        AppendF32(out, k.y);
        AppendF32(out, k.z);
        AppendF32(out, k.w);
    }
    return out;
}

XanBytes XanFile(const std::vector<XanAnimation> &anims) {
    XanBytes out;
    const char magic[] = "XANv0002";
    out.insert(out.end(), magic, magic + 8);
    for (const XanAnimation &a : anims) {
        XanBytes record = XanRecord(a);
        out.insert(out.end(), record.begin(), record.end());
    }
    return out;
}

boost::shared_array<unsigned char> XanBlock(const XanBytes &bytes) {
    boost::shared_array<unsigned char> block(new unsigned char[bytes.empty() ? 1 : bytes.size()]);
    if (!bytes.empty()) memcpy(block.get(), bytes.data(), bytes.size());
    return block;
}

}  // namespace testkit
