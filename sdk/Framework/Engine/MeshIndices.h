#pragma once
#include <cstddef>
#include <iosfwd>
#include <vector>

// A triangle index list (three 16-bit indices per triangle) that can move
// into an element buffer object.
//
// Index block, as the level and model files store it (little-endian, no
// padding): an unsigned 32-bit count n, then n unsigned 16-bit indices.
//
// A set owns its element buffer, so it moves but does not copy: two copies
// would delete the same buffer name.
class MeshIndices {
public:
    // Every 16-bit index is below it: the limit that checks nothing.
    static const unsigned int kAnyVertexCount = 0x10000;

    MeshIndices() : indexBuffer(0), indexCount(0) {}
    explicit MeshIndices(const std::vector<unsigned short> &source) : indices(source), indexBuffer(0), indexCount(0) {}
    ~MeshIndices();
    MeshIndices(MeshIndices &&other) noexcept;
    MeshIndices &operator=(MeshIndices &&other) noexcept;
    MeshIndices(const MeshIndices &) = delete;
    MeshIndices &operator=(const MeshIndices &) = delete;

    // Reads the block at data, of which `size` bytes are readable, and answers
    // the bytes it occupies (4 + 2n). A count of 0 answers 4 and leaves the
    // list as it was. A block that does not fit in `size`, or that holds an
    // index at or above vertexCount, is refused: an error is printed, the
    // list is left as it was and the answer is 0.
    unsigned int Load(const unsigned char *data, size_t size, unsigned int vertexCount = kAnyVertexCount);
    // The same from a stream; false (list unchanged) when the stream ends early.
    bool Load(std::istream &stream);
    // The bytes the block at data occupies without reading it; 0 when it does
    // not fit in `size`.
    static unsigned int SkipLoad(const unsigned char *data, size_t size);
    // Writes the client list as one block.
    void Save(std::ostream &stream) const;

    // Moves the list into a new element buffer (static draw) and releases the
    // client copy. Leaves no element buffer bound, so later client-array
    // draws read client memory. False when OpenGL reported an error: the
    // list stays, indexCount stays 0.
    bool CreateHardwareBufferObject();

    // True when every index of the client list is below vertexCount.
    bool IndicesBelow(unsigned int vertexCount) const;

    std::vector<unsigned short> indices;
    unsigned int indexBuffer;  // 0 when there is none
    unsigned int indexCount;   // indices moved into indexBuffer
};
