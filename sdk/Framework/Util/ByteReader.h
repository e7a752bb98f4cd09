#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// Reads little-endian binary data from a block of known size. Every read is
// checked against the end: a read that does not fit returns false, leaves its
// output and the position as they were, and marks the reader failed.
class ByteReader {
public:
    ByteReader(const void *data, size_t size)
        : mData(static_cast<const unsigned char *>(data)), mSize(data ? size : 0) {}

    size_t Size() const { return mSize; }
    size_t Offset() const { return mOffset; }
    size_t Remaining() const { return mSize - mOffset; }
    // False once any read or skip has not fit.
    bool Ok() const { return mOk; }
    // Whether count items of itemSize bytes lie between the position and the
    // end; products that overflow do not fit.
    bool Has(size_t count, size_t itemSize = 1) const;
    // The bytes at the position (null for an empty block).
    const unsigned char *Here() const { return mData ? mData + mOffset : nullptr; }

    bool Seek(size_t offset);
    bool Skip(size_t count, size_t itemSize = 1);
    bool U8(uint8_t &out);
    bool U16(uint16_t &out);
    bool U32(uint32_t &out);
    bool F32(float &out);
    // Copies bytes as they lie.
    bool Bytes(void *out, size_t count);
    // The next count bytes in place, and moves past them; null if they do not fit.
    const unsigned char *Take(size_t count, size_t itemSize = 1);
    // Fills out with count records of trivially copyable T as they lie.
    template <class T>
    bool Array(std::vector<T> &out, size_t count) {
        const unsigned char *at = Take(count, sizeof(T));
        if (!at) return false;
        std::vector<T> read(count);
        if (count) std::memcpy(static_cast<void *>(read.data()), at, count * sizeof(T));
        out.swap(read);
        return true;
    }

    // The little-endian values at p, which the caller has checked.
    static uint16_t LoadU16(const unsigned char *p) { return uint16_t(p[0] | unsigned(p[1]) << 8); }
    static uint32_t LoadU32(const unsigned char *p) {
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    static void StoreU32(unsigned char *p, uint32_t v) {
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
        p[2] = uint8_t(v >> 16);
        p[3] = uint8_t(v >> 24);
    }

private:
    bool Fail() {
        mOk = false;
        return false;
    }

    const unsigned char *mData;
    size_t mSize;
    size_t mOffset = 0;
    bool mOk = true;
};
