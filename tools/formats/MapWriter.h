#pragma once
#include <cstdint>
#include <vector>

#include "formats/GeometryFiles.h"

// Writer of the level map file (".map"), little-endian, no header or padding:
//   the camera-path block: u32 N (1..65535), N positions (3 floats),
//     N rotations (4 floats x, y, z, w);
//   u32 V, then V world vertices of 24 bytes: x, y, z floats, colour bytes
//     r, g, b, a, texture coordinate u, v floats;
//   one index block the reader steps over (u32 K, K u16 indices);
//   u32 M, then M index blocks (u32 n, n u16 indices, three per triangle).
// For a world map set i holds the triangles drawn while the camera stands
// between rail frames i and i + 1; the sky draws set 0.
namespace formats {

struct MapVertex {
    float x, y, z;
    uint8_t r, g, b, a;
    float u, v;
};

Bytes MapFile(const std::vector<PathKey> &path, const std::vector<MapVertex> &vertices,
              const std::vector<uint16_t> &skipped, const std::vector<std::vector<uint16_t>> &sets);

}  // namespace formats
