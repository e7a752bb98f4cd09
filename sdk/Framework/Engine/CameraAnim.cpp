/*
 * Reads, writes and samples a camera path held as two parallel arrays of frameCount entries. Both
 * loaders fill local arrays and swap them in only after all reads succeed, so a failed load leaves
 * the old path whole. Eval blends two neighbouring frames, or answers the last one at the end of
 * the path.
 */
#include "Engine/CameraAnim.h"

#include <cstdio>
#include <cstring>
#include <istream>
#include <ostream>
#include "Util/ByteReader.h"
#include "Util/Log.h"

static_assert(sizeof(Vector3) == 12 && sizeof(Quat) == 16, "path records are copied as they lie");
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "path records are copied as they lie");

namespace {
const size_t kBytesPerFrame = sizeof(Vector3) + sizeof(Quat);
}  // namespace

unsigned int CameraAnim::Load(const unsigned char *data, size_t size) {
    if (!data || size < 4) {
        LogPrintf("ERROR: camera path: %zu bytes are too few for its frame count\n", data ? size : size_t(0));
        return 0;
    }
    ByteReader in(data, size);
    uint32_t n = 0;
    in.U32(n);
    // One unsigned comparison covers both ends: a count of 0 wraps to 4294967295 and is refused
    // along with anything above 65535.
    if (n - 1u > kMaxFrames - 1u) {
        LogPrintf("ERROR: camera path: frame count %u is outside 1 to %u\n", n, kMaxFrames);
        return 0;
    }
    std::vector<Vector3> p;
    std::vector<Quat> q;
    if (!in.Array(p, n) || !in.Array(q, n)) {
        LogPrintf("ERROR: camera path: %u frames need %zu bytes, %zu remain\n", n, 4 + kBytesPerFrame * n, size);
        return 0;
    }
    frameCount = n;
    positions.swap(p);
    rotations.swap(q);
    // The offset lets a caller step past the block: 2 frames use 4 + 56 = 60 bytes.
    return unsigned(in.Offset());
}

bool CameraAnim::Load(std::istream &stream) {
    unsigned char count[4];
    stream.read(reinterpret_cast<char *>(count), 4);
    if (stream.bad() || stream.gcount() != 4) return false;
    unsigned int n = ByteReader::LoadU32(count);
    if (n - 1u > kMaxFrames - 1u) return false;
    // Allocated before the data is known to be there; the count check above keeps this to 65535 *
    // 28 bytes, under 2 MB.
    std::vector<Vector3> p(n);
    std::vector<Quat> q(n);
    stream.read(reinterpret_cast<char *>(p.data()), std::streamsize(sizeof(Vector3) * n));
    stream.read(reinterpret_cast<char *>(q.data()), std::streamsize(sizeof(Quat) * n));
    if (stream.bad() || stream.fail()) return false;
    frameCount = n;
    positions.swap(p);
    rotations.swap(q);
    return true;
}

void CameraAnim::Save(std::ostream &stream) const {
    unsigned char count[4];
    ByteReader::StoreU32(count, frameCount);
    stream.write(reinterpret_cast<const char *>(count), 4);
    if (frameCount == 0) return;
    stream.write(reinterpret_cast<const char *>(positions.data()), std::streamsize(sizeof(Vector3) * frameCount));
    stream.write(reinterpret_cast<const char *>(rotations.data()), std::streamsize(sizeof(Quat) * frameCount));
}

void CameraAnim::Eval(float t, Vector3 *position, Quat *rotation) const {
    if (frameCount == 0) return;
    unsigned int last = frameCount - 1;
    // Compared as floats first so that huge or non-finite t never reaches
    // the integer conversion.
    if (t >= float(last)) {
        if (position) *position = positions[last];
        if (rotation) *rotation = rotations[last];
        return;
    }
    unsigned int i = t > 0.0f ? unsigned(t) : 0u;
    // For t = 2.25, i is 2 and f is 0.25. A NaN fails both comparisons, giving i = 0 and f = 0,
    // hence the first frame.
    float f = t == t ? t - float(i) : 0.0f;
    // Reached by a one-frame path when t is negative or NaN: last is 0, and positions[i + 1] below
    // would run past the end.
    if (i >= last) {
        if (position) *position = positions[last];
        if (rotation) *rotation = rotations[last];
        return;
    }
    const Vector3 &a = positions[i];
    const Vector3 &b = positions[i + 1];
    if (position) *position = a + (b - a) * f;
    if (rotation) rotation->Nlerp(rotations[i], rotations[i + 1], f);
}
