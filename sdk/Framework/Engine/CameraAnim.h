#pragma once
#include <cstddef>
#include <iosfwd>
#include <vector>

#include "Math/Quat.h"
#include "Math/Vector3.h"

// A level's camera path: one position and one rotation per frame, evaluated
// at a fractional frame.
//
// Camera-path block (little-endian, no padding): an unsigned 32-bit frame
// count n (1 to 65535), n positions of three floats, then n rotations of four
// floats x, y, z, w; 4 + 28n bytes in all.
class CameraAnim {
public:
    static const unsigned int kMaxFrames = 65535;

    CameraAnim() : frameCount(0) {}

    // Reads the block at data, of which `size` bytes remain, and answers the
    // bytes it used (4 + 28n). A count outside 1..65535 or a block longer than
    // `size` answers 0 with a printed error, and the path keeps what it had.
    unsigned int Load(const unsigned char *data, size_t size);
    // The same from a stream; false when the stream fails or the count is out
    // of range (the path then keeps what it had).
    bool Load(std::istream &stream);
    void Save(std::ostream &stream) const;

    unsigned int GetNumFrames() const { return frameCount; }
    // The largest meaningful frame for Eval; -1 for an empty path.
    float GetMaxFrame() const { return float(frameCount) - 1.0f; }
    // Position by linear and rotation by normalised linear interpolation
    // between the frames around t; at or past the last frame, the last one.
    // Either output may be null; an empty path leaves both untouched.
    void Eval(float t, Vector3 *position, Quat *rotation) const;

private:
    unsigned int frameCount;
    std::vector<Vector3> positions;
    std::vector<Quat> rotations;
};
