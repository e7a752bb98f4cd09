/*
 * Turns geometry held in vectors into the byte blocks of the file formats. Each list is preceded
 * by its length as 32 bits, so an empty list is just four zero bytes. Blocks have no padding,
 * which lets one writer append another's result as it is.
 */
#include "formats/GeometryFiles.h"

namespace formats {

Bytes IndexBlock(const std::vector<uint16_t> &indices) {
    Bytes out;
    PutU32(out, uint32_t(indices.size()));
    for (uint16_t index : indices) PutU16(out, index);
    return out;
}

Bytes ModelFile(const std::vector<TexCoord> &texCoords, const std::vector<uint16_t> &indices) {
    Bytes out;
    PutU32(out, uint32_t(texCoords.size()));
    for (const TexCoord &t : texCoords) {
        PutF32(out, t.u);
        PutF32(out, t.v);
    }
    PutBytes(out, IndexBlock(indices));
    return out;
}

Bytes VertexAnimationFile(const std::vector<std::vector<AnimVertex>> &frames) {
    Bytes out;
    PutU32(out, uint32_t(frames.size()));
    for (const std::vector<AnimVertex> &frame : frames) {
        PutU32(out, uint32_t(frame.size()));
        for (const AnimVertex &v : frame) {
            // The cast keeps the two's complement bits, so -128 is stored as 80 FF.
            PutU16(out, uint16_t(v.x));
            PutU16(out, uint16_t(v.y));
            PutU16(out, uint16_t(v.z));
            out.push_back(v.r);
            out.push_back(v.g);
            out.push_back(v.b);
            out.push_back(v.a);
        }
    }
    return out;
}

Bytes CameraPathBlock(const std::vector<PathKey> &keys) {
    Bytes out;
    PutU32(out, uint32_t(keys.size()));
    for (const PathKey &k : keys) {
        PutF32(out, k.px);
        PutF32(out, k.py);
        PutF32(out, k.pz);
    }
    // A second pass, because the rotations follow all the positions: two keys take 4 + 24 + 32 =
    // 60 bytes.
    for (const PathKey &k : keys) {
        PutF32(out, k.qx);
        PutF32(out, k.qy);
        PutF32(out, k.qz);
        PutF32(out, k.qw);
    }
    return out;
}

}  // namespace formats
