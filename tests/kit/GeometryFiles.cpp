/*
 * Builds the byte images of geometry files in memory, low byte first whatever the host's own
 * order, and writes such images to disk. The blocks open with a 32-bit count, and the larger
 * layouts are put together from the small Put functions.
 */
#include "kit/GeometryFiles.h"

#include <cstdio>
#include <cstring>

namespace testkit {

void PutU32(Bytes &out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

void PutU16(Bytes &out, uint16_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void PutF32(Bytes &out, float value) {
    uint32_t bits;
    // Copying the bits keeps the float exactly: 1.0f goes out as 00 00 80 3F.
    std::memcpy(&bits, &value, 4);
    PutU32(out, bits);
}

Bytes IndexBlock(const std::vector<uint16_t> &indices) {
    Bytes out;
    PutU32(out, uint32_t(indices.size()));
    for (uint16_t index : indices) PutU16(out, index);
    return out;
}

// Two texture coordinates and three indices give 4 + 2 * 8 + 4 + 3 * 2 = 30 bytes.
Bytes ModelFile(const std::vector<TexCoord> &texCoords, const std::vector<uint16_t> &indices) {
    Bytes out;
    PutU32(out, uint32_t(texCoords.size()));
    for (const TexCoord &t : texCoords) {
        PutF32(out, t.u);
        PutF32(out, t.v);
    }
    Bytes block = IndexBlock(indices);
    out.insert(out.end(), block.begin(), block.end());
    return out;
}

Bytes VertexAnimationFile(const std::vector<std::vector<AnimVertex>> &frames) {
    Bytes out;
    PutU32(out, uint32_t(frames.size()));
    for (const std::vector<AnimVertex> &frame : frames) {
        PutU32(out, uint32_t(frame.size()));
        for (const AnimVertex &v : frame) {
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
    // The rotations follow as a second run after the positions, not key by key: two keys take 4 +
    // 2 * 12 + 2 * 16 = 60 bytes.
    for (const PathKey &k : keys) {
        PutF32(out, k.qx);
        PutF32(out, k.qy);
        PutF32(out, k.qz);
        PutF32(out, k.qw);
    }
    return out;
}

bool WriteBytes(const std::string &path, const Bytes &bytes) {
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closing flushes what is still buffered, so its result counts too; it comes first so that a
    // short write closes the file as well.
    return std::fclose(f) == 0 && ok;
}

}  // namespace testkit
