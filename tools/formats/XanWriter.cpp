#include "formats/XanWriter.h"

#include <cstring>

namespace formats {

XanBytes XanRecord(const XanAnimation &anim) {
    XanBytes out(256, 0);
    memcpy(out.data(), anim.name.data(), anim.name.size() < kXanMaxName ? anim.name.size() : kXanMaxName);
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, uint32_t(anim.pos.size()));
    PutU32(out, uint32_t(anim.rot.size()));
    PutU32(out, uint32_t(kXanRecordHeader));
    PutU32(out, uint32_t(kXanRecordHeader + 16 * anim.pos.size()));
    for (const XanPosKey &k : anim.pos) {
        PutU32(out, k.frame);
        PutF32(out, k.x);
        PutF32(out, k.y);
        PutF32(out, k.z);
    }
    for (const XanRotKey &k : anim.rot) {
        PutU32(out, k.frame);
        PutF32(out, k.x);
        PutF32(out, k.y);
        PutF32(out, k.z);
        PutF32(out, k.w);
    }
    return out;
}

XanBytes XanFile(const std::vector<XanAnimation> &anims) {
    // Made from its magic: an insert into the empty buffer reads to the
    // optimiser as a copy into no room (-Wstringop-overflow at -O3).
    const char magic[] = "XANv0002";
    XanBytes out(magic, magic + 8);
    for (const XanAnimation &a : anims) PutBytes(out, XanRecord(a));
    return out;
}

}  // namespace formats
