#include "xo/xoBitMsg.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace vesk {

namespace {

// The counters' widths and the widths of their change-count fields.
const int kByteCounterBits = 8, kByteFieldBits = 3;
const int kShortCounterBits = 16, kShortFieldBits = 4;
const int kLongCounterBits = 32, kLongFieldBits = 5;

uint32_t LowMask(int bits) { return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u; }

bool BadWidth(int numBits) { return numBits == 0 || numBits < -31 || numBits > 32; }

// Magnitude of a width, or 0 for one that cannot be carried out.
int WidthMagnitude(int numBits) {
    if (numBits < -32 || numBits > 32) return 0;
    return numBits < 0 ? -numBits : numBits;
}

} // namespace

xoBitMsg::xoBitMsg()
    : writeData(nullptr), readData(nullptr), maxSize(0), curSize(0), writeBit(0), readCount(0), readBit(0),
      allowOverflow(false), overflowed(false) {}

void xoBitMsg::Init(unsigned char *data, int length) {
    writeData = data;
    readData = data;
    maxSize = length < 0 ? 0 : length;
    if (curSize > maxSize) SetSize(maxSize);
}

void xoBitMsg::Init(const unsigned char *data, int length) {
    writeData = nullptr;
    readData = data;
    maxSize = length < 0 ? 0 : length;
    if (curSize > maxSize) SetSize(maxSize);
}

void xoBitMsg::SetSize(int size) {
    curSize = size < 0 ? 0 : (size > maxSize ? maxSize : size);
    writeBit = 0;
}

void xoBitMsg::BeginWriting() {
    curSize = 0;
    writeBit = 0;
    overflowed = false;
}

int xoBitMsg::GetRemainingReadBits() const {
    int bits = readBit == 0 ? (curSize - readCount) * 8 : (curSize - readCount + 1) * 8 - readBit;
    return bits < 0 ? 0 : bits;
}

void xoBitMsg::BeginReading() const {
    readCount = 0;
    readBit = 0;
}

bool xoBitMsg::CheckOverflow(int numBytes) {
    if (maxSize - curSize >= numBytes) return false;
    if (!allowOverflow) std::printf("xoBitMsg: overflow without allowOverflow set");
    if (numBytes > maxSize) std::printf("xoBitMsg: %i is > full message size", numBytes);
    std::printf("xoBitMsg: overflow\n");
    curSize = 0;
    writeBit = 0;
    overflowed = true;
    return true;
}

unsigned char *xoBitMsg::GetByteSpace(int length) {
    if (!writeData) {
        std::printf("xoBitMsg::GetByteSpace: cannot write to message");
        return nullptr;
    }
    if (length < 0) {
        std::printf("xoBitMsg::GetByteSpace: bad length %i", length);
        return nullptr;
    }
    writeBit = 0;
    CheckOverflow(length);
    // Larger than the whole buffer: nothing can be reserved even in the emptied message.
    if (length > maxSize - curSize) return nullptr;
    unsigned char *ptr = writeData + curSize;
    curSize += length;
    return ptr;
}

void xoBitMsg::WriteBits(int value, int numBits) {
    if (!writeData) {
        std::printf("xoBitMsg::WriteBits: cannot write to message");
        return;
    }
    if (BadWidth(numBits)) std::printf("xoBitMsg::WriteBits: bad numBits %i", numBits);
    int n = WidthMagnitude(numBits);
    if (n == 0) return;

    // New bytes this write starts beyond the free bits of the current byte.
    const int freeBits = writeBit ? 8 - writeBit : 0;
    const int newBytes = n > freeBits ? (n - freeBits + 7) >> 3 : 0;
    if (CheckOverflow(newBytes)) return;

    uint32_t v = static_cast<uint32_t>(value);
    while (n) {
        if (writeBit == 0) {
            writeData[curSize] = 0;
            curSize++;
        }
        const int put = n < 8 - writeBit ? n : 8 - writeBit;
        writeData[curSize - 1] |= static_cast<unsigned char>((v & LowMask(put)) << writeBit);
        v >>= put;
        writeBit = (writeBit + put) & 7;
        n -= put;
    }
}

int xoBitMsg::ReadBits(int numBits) const {
    if (!readData) {
        std::printf("xoBitMsg::ReadBits: cannot read from message");
        return -1;
    }
    if (BadWidth(numBits)) std::printf("xoBitMsg::ReadBits: bad numBits %i", numBits);
    if (numBits == 0) return 0;
    const int n = WidthMagnitude(numBits);
    if (n == 0 || GetRemainingReadBits() < n) return -1;

    uint32_t value = 0;
    int got = 0;
    while (got < n) {
        if (readBit == 0) readCount++;
        const int get = n - got < 8 - readBit ? n - got : 8 - readBit;
        const uint32_t fraction = (uint32_t(readData[readCount - 1]) >> readBit) & LowMask(get);
        value |= fraction << got;
        got += get;
        readBit = (readBit + get) & 7;
    }
    if (numBits < 0 && n < 32 && (value & (1u << (n - 1)))) value |= ~0u << n;
    return static_cast<int>(value);
}

void xoBitMsg::WriteData(const void *data, int length) {
    unsigned char *ptr = GetByteSpace(length);
    if (ptr && length > 0) std::memcpy(ptr, data, size_t(length));
}

void xoBitMsg::WriteString(const char *s, int maxLength) {
    if (!s) {
        unsigned char *ptr = GetByteSpace(1);
        if (ptr) ptr[0] = 0;
        return;
    }
    size_t len = std::strlen(s);
    if (len > size_t(INT_MAX - 1)) len = size_t(INT_MAX - 1);
    int l = static_cast<int>(len);
    if (maxLength >= 0 && l >= maxLength) l = maxLength - 1;
    unsigned char *ptr = GetByteSpace(l + 1);
    if (!ptr || l < 0) return;
    for (int i = 0; i < l; i++) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        ptr[i] = c > 0x7F ? '.' : c;
    }
    ptr[l] = 0;
}

int xoBitMsg::ReadData(void *data, int length) const {
    readBit = 0;
    if (!readData || length <= 0) return 0;
    int remaining = curSize - readCount;
    if (remaining < 0) remaining = 0;
    if (length > remaining) {
        if (data && remaining) std::memcpy(data, readData + readCount, size_t(remaining));
        readCount = curSize;
        return remaining;
    }
    if (data) std::memcpy(data, readData + readCount, size_t(length));
    readCount += length;
    return length;
}

int xoBitMsg::ReadString(char *buffer, int bufferSize) const {
    if (!buffer) bufferSize = 0;
    readBit = 0;
    int l = 0;
    for (;;) {
        int c = ReadBits(8);
        if (c == -1 || c == 0 || c == 0xFF) break;
        if (c == '%') c = '.';
        if (l < bufferSize - 1) buffer[l++] = static_cast<char>(c);
    }
    if (bufferSize > 0) buffer[l] = 0;
    return l;
}

void xoBitMsg::WriteDelta(int oldValue, int newValue, int numBits) {
    if (oldValue == newValue) {
        WriteBits(0, 1);
        return;
    }
    WriteBits(1, 1);
    WriteBits(newValue, numBits);
}

int xoBitMsg::ReadDelta(int oldValue, int numBits) const {
    if (ReadBits(1) == 0) return oldValue;
    return ReadBits(numBits);
}

// The count k of changed low bits goes into fieldBits; the highest count the
// field holds is followed by one more bit, so that a change of the counter's
// top bit (k equal to the counter width) can be carried too.
void xoBitMsg::WriteDeltaCounter(int oldValue, int newValue, int counterBits, int fieldBits) {
    const uint32_t x = (uint32_t(oldValue) ^ uint32_t(newValue)) & LowMask(counterBits);
    int k = counterBits;
    while (k > 0 && !(x & (1u << (k - 1)))) k--;
    const int fieldMax = (1 << fieldBits) - 1;
    if (k < fieldMax) {
        WriteBits(k, fieldBits);
    } else {
        WriteBits(fieldMax, fieldBits);
        WriteBits(k - fieldMax, 1);
    }
    if (k) WriteBits(newValue, k);
}

int xoBitMsg::ReadDeltaCounter(int oldValue, int fieldBits) const {
    int k = ReadBits(fieldBits);
    if (k < 0) return -1;
    const int fieldMax = (1 << fieldBits) - 1;
    if (k == fieldMax) {
        const int extra = ReadBits(1);
        if (extra < 0) return -1;
        k += extra;
    }
    if (k == 0) return oldValue;
    if (GetRemainingReadBits() < k) return -1;
    const uint32_t bits = static_cast<uint32_t>(ReadBits(k));
    const uint32_t mask = LowMask(k);
    return static_cast<int>((uint32_t(oldValue) & ~mask) | (bits & mask));
}

void xoBitMsg::WriteDeltaByteCounter(int oldValue, int newValue) {
    WriteDeltaCounter(oldValue, newValue, kByteCounterBits, kByteFieldBits);
}

void xoBitMsg::WriteDeltaShortCounter(int oldValue, int newValue) {
    WriteDeltaCounter(oldValue, newValue, kShortCounterBits, kShortFieldBits);
}

void xoBitMsg::WriteDeltaLongCounter(int oldValue, int newValue) {
    WriteDeltaCounter(oldValue, newValue, kLongCounterBits, kLongFieldBits);
}

int xoBitMsg::ReadDeltaByteCounter(int oldValue) const { return ReadDeltaCounter(oldValue, kByteFieldBits); }

int xoBitMsg::ReadDeltaShortCounter(int oldValue) const { return ReadDeltaCounter(oldValue, kShortFieldBits); }

int xoBitMsg::ReadDeltaLongCounter(int oldValue) const { return ReadDeltaCounter(oldValue, kLongFieldBits); }

} // namespace vesk
