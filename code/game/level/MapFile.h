#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "Engine/CameraAnim.h"
#include "Engine/VertexFormats.h"

// The level map file (".map"), little-endian, no header and no alignment:
//   u32 N (1..65535) rail frames, N positions (3 floats), N rotations
//     (4 floats x, y, z, w);
//   u32 V, then V vertices of 24 bytes (position, colour bytes r g b a, u v);
//   one index block that is stepped over (u32 K, K u16 indices);
//   u32 M, then M index blocks (u32 n, n u16 indices, three per triangle).
// Nothing after the last block is read.
struct MapFileData {
    CameraAnim path;
    // Empty when the file stores no vertices (V = 0): the scene keeps its own.
    std::vector<VertexPosClrTex> vertices;
    std::vector<std::vector<unsigned short>> sets;
};

// Reads a whole map file. Every count is checked against the bytes that
// remain and every index against the vertex count (the file's V, or
// `keptVertexCount` when V is 0). A damaged file prints one error naming
// `name` and answers false; `out` is then unspecified.
bool ReadMapFile(const unsigned char *data, size_t size, unsigned int keptVertexCount, const std::string &name,
                 MapFileData &out);
