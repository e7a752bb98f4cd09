/*
 * Decodes a level map in one forward pass over its bytes. ReadMapFile moves a ByteCursor through
 * the blocks, and for each one reads the count, tests it against the bytes left, copies or passes
 * over the data, then advances. The blocks carry no offsets, so a step left out or reordered would
 * misread everything after it. Failures leave through Refuse, which logs the reason and gives the
 * false to return.
 */
#include "code/game/level/MapFile.h"

#include <cstdint>
#include <cstring>

#include "Util/Log.h"

static_assert(sizeof(VertexPosClrTex) == 24, "map vertices are copied as they lie");
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "map records are copied as they lie");

namespace {

// Bounds-checked little-endian reads over the file's bytes.
struct ByteCursor {
    const unsigned char *p;
    size_t left;

    bool U32(uint32_t &out) {
        if (left < 4) return false;
        out = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
        p += 4;
        left -= 4;
        return true;
    }
    // Room for `count` records of `each` bytes, without overflow.
    bool Fits(uint64_t count, uint64_t each) const { return count <= left / each; }
    // Does no check itself: call Fits first, or the unsigned left wraps to a huge number and later
    // checks pass.
    void Skip(size_t n) {
        p += n;
        left -= n;
    }
};

bool Refuse(const std::string &name, const char *what) {
    LogPrintf("ERROR: map '%s' is damaged: %s\n", name.c_str(), what);
    return false;
}

}  // namespace

bool ReadMapFile(const unsigned char *data, size_t size, unsigned int keptVertexCount, const std::string &name,
                 MapFileData &out) {
    // Null data counts as zero bytes, so the first read refuses it.
    ByteCursor in{data, data ? size : 0};
    const size_t kFrameBytes = sizeof(Vector3) + sizeof(Quat);

    uint32_t frames = 0;
    if (!in.U32(frames)) return Refuse(name, "too short for its rail frame count");
    if (frames == 0 || frames > CameraAnim::kMaxFrames) return Refuse(name, "rail frame count outside 1 to 65535");
    if (!in.Fits(frames, kFrameBytes)) return Refuse(name, "rail runs past the end of the file");
    // Checked above, so the path takes the block whole and prints nothing.
    out.path.Load(in.p - 4, in.left + 4);
    // The path was handed its count as well, hence the 4 bytes stepped back there; the cursor
    // already stands past the count.
    in.Skip(kFrameBytes * frames);

    uint32_t vertexCount = 0;
    if (!in.U32(vertexCount)) return Refuse(name, "no vertex count");
    if (!in.Fits(vertexCount, sizeof(VertexPosClrTex))) return Refuse(name, "vertices run past the end of the file");
    out.vertices.resize(vertexCount);
    if (vertexCount) std::memcpy(out.vertices.data(), in.p, sizeof(VertexPosClrTex) * size_t(vertexCount));
    in.Skip(sizeof(VertexPosClrTex) * size_t(vertexCount));
    // With no vertices in the file, the indices refer to those the scene keeps.
    const uint32_t indexLimit = vertexCount ? vertexCount : keptVertexCount;

    uint32_t skipped = 0;
    if (!in.U32(skipped)) return Refuse(name, "no count for the stepped-over index block");
    if (!in.Fits(skipped, 2)) return Refuse(name, "stepped-over index block runs past the end of the file");
    in.Skip(2 * size_t(skipped));

    uint32_t setCount = 0;
    if (!in.U32(setCount)) return Refuse(name, "no index set count");
    // Every block needs at least its count.
    if (!in.Fits(setCount, 4)) return Refuse(name, "index sets run past the end of the file");
    // The check above bounds this allocation by the file's size.
    out.sets.assign(setCount, std::vector<unsigned short>());
    for (std::vector<unsigned short> &set : out.sets) {
        uint32_t n = 0;
        if (!in.U32(n) || !in.Fits(n, 2)) return Refuse(name, "an index set runs past the end of the file");
        set.resize(n);
        // Copied as they lie, then checked in one pass.
        if (n) std::memcpy(set.data(), in.p, 2 * size_t(n));
        // One comparison per set is enough: with 4 vertices a highest index of 3 passes and 4 is
        // refused. An empty set passes even when the limit is 0.
        unsigned short highest = 0;
        for (unsigned short index : set) highest = index > highest ? index : highest;
        if (n && highest >= indexLimit) return Refuse(name, "an index is past the vertices");
        in.Skip(2 * size_t(n));
    }
    return true;
}
