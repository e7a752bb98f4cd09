#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Byte images of the game's binary formats. Every number is appended
// little-endian, byte by byte, independent of the engine's records.
namespace formats {

using Bytes = std::vector<uint8_t>;

void PutU32(Bytes &out, uint32_t value);
void PutU16(Bytes &out, uint16_t value);
void PutF32(Bytes &out, float value);
void PutBytes(Bytes &out, const Bytes &more);

// Stores into bytes already there.
void SetU32(Bytes &bytes, size_t at, uint32_t value);

// Writes bytes to path; false on failure.
bool WriteBytes(const std::string &path, const Bytes &bytes);

}  // namespace formats
