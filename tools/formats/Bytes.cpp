/*
 * Appends numbers to a byte vector lowest byte first, whatever the host's byte order, and writes
 * the result to disk.
 */
#include "formats/Bytes.h"

#include <cstdio>
#include <cstring>

namespace formats {

void PutU32(Bytes &out, uint32_t value) {
    // 0x11223344 is stored as 44 33 22 11.
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

void PutU16(Bytes &out, uint16_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void PutF32(Bytes &out, float value) {
    uint32_t bits;
    // Copies the bit pattern; a pointer cast would break the aliasing rules.
    std::memcpy(&bits, &value, 4);
    PutU32(out, bits);
}

void PutBytes(Bytes &out, const Bytes &more) { out.insert(out.end(), more.begin(), more.end()); }

void SetU32(Bytes &bytes, size_t at, uint32_t value) {
    // at() throws when the position is outside the vector, which is never grown here.
    for (int i = 0; i < 4; ++i) bytes.at(at + i) = uint8_t(value >> (8 * i));
}

bool WriteBytes(const std::string &path, const Bytes &bytes) {
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose runs first so the file is closed even after a short write, and its own failure to
    // flush counts too.
    return std::fclose(f) == 0 && ok;
}

}  // namespace formats
