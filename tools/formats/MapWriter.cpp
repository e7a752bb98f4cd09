/*
 * Writes a level map by joining the camera path, the vertices and the index blocks in the fixed
 * order a reader has to follow, as no offsets are stored.
 */
#include "formats/MapWriter.h"

namespace formats {

Bytes MapFile(const std::vector<PathKey> &path, const std::vector<MapVertex> &vertices,
              const std::vector<uint16_t> &skipped, const std::vector<std::vector<uint16_t>> &sets) {
    Bytes out = CameraPathBlock(path);
    PutU32(out, uint32_t(vertices.size()));
    for (const MapVertex &v : vertices) {
        PutF32(out, v.x);
        PutF32(out, v.y);
        PutF32(out, v.z);
        out.push_back(v.r);
        out.push_back(v.g);
        out.push_back(v.b);
        out.push_back(v.a);
        PutF32(out, v.u);
        PutF32(out, v.v);
    }
    PutBytes(out, IndexBlock(skipped));
    PutU32(out, uint32_t(sets.size()));
    // An empty set still writes its zero count, so the sets after it keep their numbers.
    for (const std::vector<uint16_t> &set : sets) PutBytes(out, IndexBlock(set));
    return out;
}

}  // namespace formats
