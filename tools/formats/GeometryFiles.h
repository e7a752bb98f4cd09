#pragma once
#include <cstdint>
#include <vector>

#include "formats/Bytes.h"

// Writers of the geometry formats: index block, model file, vertex-animation
// file and camera-path block.
namespace formats {

struct TexCoord {
    float u, v;
};

// One vertex of an animation frame: position in 1/128 units and its colour.
struct AnimVertex {
    int16_t x, y, z;
    uint8_t r, g, b, a;
};

struct PathKey {
    float px, py, pz;      // position
    float qx, qy, qz, qw;  // rotation
};

// Count then the 16-bit indices.
Bytes IndexBlock(const std::vector<uint16_t> &indices);
// Count of texture coordinates, the coordinates, then an index block.
Bytes ModelFile(const std::vector<TexCoord> &texCoords, const std::vector<uint16_t> &indices);
// Frame count, then per frame its vertex count and 10-byte vertices.
Bytes VertexAnimationFile(const std::vector<std::vector<AnimVertex>> &frames);
// Frame count, all positions, then all rotations.
Bytes CameraPathBlock(const std::vector<PathKey> &keys);

}  // namespace formats
