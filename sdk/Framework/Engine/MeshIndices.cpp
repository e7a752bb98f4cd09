/*
 * Reads, writes and uploads lists of 16-bit indices. Both loaders fill a temporary vector and swap
 * it in last, so a refused block leaves the list as it was. Indices stay in client memory until
 * CreateHardwareBufferObject moves them to an element buffer; Save and IndicesBelow look only at
 * the client list, so they belong before that upload.
 */
#include "Engine/MeshIndices.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <istream>
#include <ostream>
#include "Util/ByteReader.h"
#include "Util/Log.h"

// Save and the stream Load pass the 16-bit values as raw memory, which matches the little-endian
// block only on such a host.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "file records are copied as they lie");

MeshIndices::~MeshIndices() {
    if (indexBuffer != 0) {
        glDeleteBuffers(1, &indexBuffer);
        indexBuffer = 0;
    }
}

MeshIndices::MeshIndices(MeshIndices &&other) noexcept
    : indices(std::move(other.indices)), indexBuffer(other.indexBuffer), indexCount(other.indexCount) {
    other.indices.clear();
    // With its name zeroed, the moved-from set's destructor cannot delete the buffer this set now
    // owns.
    other.indexBuffer = 0;
    other.indexCount = 0;
}

MeshIndices &MeshIndices::operator=(MeshIndices &&other) noexcept {
    if (this != &other) {
        if (indexBuffer != 0) glDeleteBuffers(1, &indexBuffer);
        indices = std::move(other.indices);
        indexBuffer = other.indexBuffer;
        indexCount = other.indexCount;
        other.indices.clear();
        other.indexBuffer = 0;
        other.indexCount = 0;
    }
    return *this;
}

unsigned int MeshIndices::SkipLoad(const unsigned char *data, size_t size) {
    ByteReader in(data, size);
    uint32_t n = 0;
    // A block takes at least 4 bytes, so 0 can only mean refusal; three indices give 4 + 6 = 10.
    if (!in.U32(n) || !in.Skip(n, 2) || in.Offset() > 0xFFFFFFFFu) return 0;
    return unsigned(in.Offset());
}

unsigned int MeshIndices::Load(const unsigned char *data, size_t size, unsigned int vertexCount) {
    ByteReader in(data, size);
    uint32_t n = 0;
    if (!in.U32(n)) {
        LogPrintf("ERROR: index block: %zu bytes are too few for its count\n", data ? size : size_t(0));
        return 0;
    }
    std::vector<unsigned short> read;
    // The sum is taken in 64 bits because n = 0x80000000 would make 2 * n wrap to 0 in 32.
    if (!in.Has(n, 2) || in.Offset() + 2ull * n > 0xFFFFFFFFull) {
        LogPrintf("ERROR: index block: %u indices need %llu bytes, %zu remain\n", n, 4 + 2ull * n, size);
        return 0;
    }
    if (n == 0) return 4;
    const unsigned char *src = in.Here();
    // Checks the whole block before copying: with vertexCount 4, index 3 passes and index 4
    // refuses the block.
    for (unsigned int i = 0; i < n; ++i) {
        unsigned int index = ByteReader::LoadU16(src + 2 * size_t(i));
        if (index >= vertexCount) {
            LogPrintf("ERROR: index block: index %u (entry %u) is past the %u vertices\n", index, i, vertexCount);
            return 0;
        }
    }
    in.Array(read, n);
    indices.swap(read);
    return unsigned(in.Offset());
}

bool MeshIndices::Load(std::istream &stream) {
    unsigned char count[4];
    if (!stream.read(reinterpret_cast<char *>(count), 4)) return false;
    unsigned int n = ByteReader::LoadU32(count);
    if (n == 0) return true;
    // Read in runs so that a count larger than the stream costs no more
    // memory than the stream holds.
    std::vector<unsigned short> read;
    const unsigned int kRun = 1u << 16;
    for (unsigned int done = 0; done < n;) {
        // For n = 70000 the runs are 65536 and then 4464 indices.
        unsigned int run = std::min(kRun, n - done);
        read.resize(size_t(done) + run);
        if (!stream.read(reinterpret_cast<char *>(read.data() + done), std::streamsize(2) * run)) return false;
        done += run;
    }
    indices.swap(read);
    return true;
}

void MeshIndices::Save(std::ostream &stream) const {
    unsigned int n = unsigned(indices.size());
    unsigned char count[4];
    ByteReader::StoreU32(count, n);
    stream.write(reinterpret_cast<const char *>(count), 4);
    if (n != 0) stream.write(reinterpret_cast<const char *>(indices.data()), std::streamsize(2) * n);
}

bool MeshIndices::CreateHardwareBufferObject() {
    glGenBuffers(1, &indexBuffer);
    bool good = glGetError() == GL_NO_ERROR;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    if (good) good = glGetError() == GL_NO_ERROR;
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(2 * indices.size()), indices.data(), GL_STATIC_DRAW);
    if (good) good = glGetError() == GL_NO_ERROR;
    // A buffer left bound would turn later client index pointers into offsets.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    if (!good) return false;
    indexCount = unsigned(indices.size());
    // Swapping with an empty vector releases the memory, which clear() would not promise.
    std::vector<unsigned short>().swap(indices);
    return true;
}

// An empty list answers true, so the result says nothing about indices already uploaded.
bool MeshIndices::IndicesBelow(unsigned int vertexCount) const {
    for (unsigned short index : indices)
        if (index >= vertexCount) return false;
    return true;
}
