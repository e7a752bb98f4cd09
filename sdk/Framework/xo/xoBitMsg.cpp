/*
 * Packs integers, bytes, strings and directions into a byte buffer bit by bit, and can send them
 * as differences against an earlier message. curSize counts the bytes begun and writeBit the bits
 * used in the last one; readCount and readBit do the same for reading, so fields must be read in
 * the order and widths they were written. The delta layer compares a field with the base, puts a
 * change flag and, if needed, the value into the delta, and copies the plain value into the new
 * base. Both ends must agree on whether there is a base: without one, no flag is sent.
 */
#include "xo/xoBitMsg.h"

#include "xo/xoStr.h"
#include "xo/xoVec.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "Util/Log.h"

namespace vesk {

namespace {

// The counters' widths and the widths of their change-count fields.
const int kByteCounterBits = 8, kByteFieldBits = 3;
const int kShortCounterBits = 16, kShortFieldBits = 4;
const int kLongCounterBits = 32, kLongFieldBits = 5;

// Shifting a 32-bit value by 32 is undefined, so the full width is handled apart.
uint32_t LowMask(int bits) { return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u; }

// Decides only whether a width is logged; WidthMagnitude decides whether it is carried out.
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

// Keeps the caller's pointer, so the buffer must outlive the message. The size and read position
// carry over from earlier use: a received message needs SetSize after Init, since the size is held
// to maxSize, and BeginReading if the object was read before.
void xoBitMsg::Init(unsigned char *data, int length) {
    writeData = data;
    readData = data;
    maxSize = length < 0 ? 0 : length;
    if (curSize > maxSize) SetSize(maxSize);
}

void xoBitMsg::Init(const unsigned char *data, int length) {
    // With no write pointer, WriteBits and GetByteSpace log and write nothing.
    writeData = nullptr;
    readData = data;
    maxSize = length < 0 ? 0 : length;
    if (curSize > maxSize) SetSize(maxSize);
}

void xoBitMsg::SetSize(int size) {
    curSize = size < 0 ? 0 : (size > maxSize ? maxSize : size);
    // The next write starts a new byte, even if the last one had free bits.
    writeBit = 0;
}

void xoBitMsg::BeginWriting() {
    curSize = 0;
    writeBit = 0;
    overflowed = false;
}

int xoBitMsg::GetRemainingReadBits() const {
    // A nonzero readBit means byte readCount - 1 is partly read. With curSize 4, readCount 2 and
    // readBit 3, that is (4 - 2 + 1) * 8 - 3 = 21 bits: 5 in the current byte and 16 after it.
    int bits = readBit == 0 ? (curSize - readCount) * 8 : (curSize - readCount + 1) * 8 - readBit;
    return bits < 0 ? 0 : bits;
}

void xoBitMsg::BeginReading() const {
    readCount = 0;
    readBit = 0;
}

// On overflow the whole message is emptied, so what was written earlier is lost, and overflowed
// stays set until BeginWriting. allowOverflow only silences one log line.
bool xoBitMsg::CheckOverflow(int numBytes) {
    if (maxSize - curSize >= numBytes) return false;
    if (!allowOverflow) LogPrintf("xoBitMsg: overflow without allowOverflow set\n");
    if (numBytes > maxSize) LogPrintf("xoBitMsg: %i is > full message size\n", numBytes);
    LogPrintf("xoBitMsg: overflow\n");
    curSize = 0;
    writeBit = 0;
    overflowed = true;
    return true;
}

unsigned char *xoBitMsg::GetByteSpace(int length) {
    if (!writeData) {
        LogPrintf("xoBitMsg::GetByteSpace: cannot write to message\n");
        return nullptr;
    }
    if (length < 0) {
        LogPrintf("xoBitMsg::GetByteSpace: bad length %i\n", length);
        return nullptr;
    }
    // Byte data starts on a byte boundary; the unused bits of the last byte stay 0.
    writeBit = 0;
    // The result is not needed: after an overflow the message is empty and the request may still
    // fit at its start. WriteBits differs, dropping its value in that case.
    CheckOverflow(length);
    // Larger than the whole buffer: nothing can be reserved even in the emptied message.
    if (length > maxSize - curSize) return nullptr;
    unsigned char *ptr = writeData + curSize;
    curSize += length;
    return ptr;
}

void xoBitMsg::WriteBits(int value, int numBits) {
    if (!writeData) {
        LogPrintf("xoBitMsg::WriteBits: cannot write to message\n");
        return;
    }
    if (BadWidth(numBits)) LogPrintf("xoBitMsg::WriteBits: bad numBits %i\n", numBits);
    int n = WidthMagnitude(numBits);
    if (n == 0) return;

    // New bytes this write starts beyond the free bits of the current byte.
    const int freeBits = writeBit ? 8 - writeBit : 0;
    // With writeBit 6 and 13 bits to write, 2 fit in the current byte and the other 11 need (11 +
    // 7) >> 3 = 2 new bytes.
    const int newBytes = n > freeBits ? (n - freeBits + 7) >> 3 : 0;
    if (CheckOverflow(newBytes)) return;

    uint32_t v = static_cast<uint32_t>(value);
    while (n) {
        if (writeBit == 0) {
            // Bits are ORed in below, so old buffer contents must be cleared first.
            writeData[curSize] = 0;
            curSize++;
        }
        const int put = n < 8 - writeBit ? n : 8 - writeBit;
        // Low bits go first, filling each byte from its low end: 5 in 3 bits followed by 1 in 1
        // bit gives 0x0D.
        writeData[curSize - 1] |= static_cast<unsigned char>((v & LowMask(put)) << writeBit);
        v >>= put;
        writeBit = (writeBit + put) & 7;
        n -= put;
    }
}

int xoBitMsg::ReadBits(int numBits) const {
    if (!readData) {
        LogPrintf("xoBitMsg::ReadBits: cannot read from message\n");
        return -1;
    }
    if (BadWidth(numBits)) LogPrintf("xoBitMsg::ReadBits: bad numBits %i\n", numBits);
    if (numBits == 0) return 0;
    const int n = WidthMagnitude(numBits);
    // A read that would run past the end consumes nothing. Its -1 can also be a genuine value for
    // a signed or 32-bit field, so callers that must tell them apart check GetRemainingReadBits
    // first.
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
    // A negative width marks a signed field. For -4, the stored bits 1110 have their top bit set
    // and are extended to -2. A full 32-bit value needs no extension, and shifting by 32 would be
    // undefined.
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
    // Leaves room for the terminator, so that l + 1 cannot overflow an int.
    if (len > size_t(INT_MAX - 1)) len = size_t(INT_MAX - 1);
    int l = static_cast<int>(len);
    // maxLength counts the terminator: with 4, "abcdef" is stored as "abc" and a NUL. A negative
    // maxLength sets no limit, and 0 makes l -1, so that nothing is written, not even the
    // terminator.
    if (maxLength >= 0 && l >= maxLength) l = maxLength - 1;
    unsigned char *ptr = GetByteSpace(l + 1);
    if (!ptr || l < 0) return;
    for (int i = 0; i < l; i++) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // This also keeps 0xFF out of the text, which ReadString takes as an end mark.
        ptr[i] = c > 0x7F ? '.' : c;
    }
    ptr[l] = 0;
}

// Returns the number of bytes consumed, which is less than length when the message runs short. A
// null data skips the bytes without copying them.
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
        // Ends at the terminator, at 0xFF or when the message runs out.
        if (c == -1 || c == 0 || c == 0xFF) break;
        if (c == '%') c = '.';
        // Reading goes on after the buffer is full, so the next field starts in the right place
        // however small the buffer is. With a null buffer the string is skipped and 0 returned.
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
    // Only a clear flag keeps the old value. When the message has run out the flag reads as -1,
    // and the value read after it fails as well.
    if (ReadBits(1) == 0) return oldValue;
    return ReadBits(numBits);
}

// The count k of changed low bits goes into fieldBits; the highest count the
// field holds is followed by one more bit, so that a change of the counter's
// top bit (k equal to the counter width) can be carried too.
void xoBitMsg::WriteDeltaCounter(int oldValue, int newValue, int counterBits, int fieldBits) {
    // k ends as the position of the highest bit that differs. From 0x12 to 0x15 the difference is
    // 0x07, so k is 3, and a byte counter sends 3 in 3 bits and then the low bits 101: 6 bits in
    // place of 8.
    const uint32_t x = (uint32_t(oldValue) ^ uint32_t(newValue)) & LowMask(counterBits);
    int k = counterBits;
    while (k > 0 && !(x & (1u << (k - 1)))) k--;
    // For a byte counter fieldMax is 7: k = 7 is sent as 7 and a 0 bit, k = 8 as 7 and a 1 bit.
    // One extra bit is enough only because a counter is exactly 1 << fieldBits wide.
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
    // Checked beforehand because 32 changed bits may legitimately read as -1.
    if (GetRemainingReadBits() < k) return -1;
    const uint32_t bits = static_cast<uint32_t>(ReadBits(k));
    const uint32_t mask = LowMask(k);
    // The bits above k come from oldValue, so it must be the same old value the writer used: 0x12
    // with the low bits 101 gives 0x15 again.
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

// ---------------------------------------------------------------------------
// Direction packing

namespace {

// Bits per component for a total width, or 0 when the width cannot hold a direction.
int DirComponentBits(int numBits) {
    const int n = numBits / 3;
    // A component needs a sign bit and at least one magnitude bit; 10 bits each keep the total at
    // 30, inside an int. Bits left over from the division by 3 stay unused.
    return n >= 2 && n <= 10 ? n : 0;
}

} // namespace

int xoBitMsg::DirToBits(const xoVec3 &dir, int numBits) {
    const int n = DirComponentBits(numBits);
    if (!n) {
        LogPrintf("xoBitMsg::DirToBits: bad numBits %i\n", numBits);
        return 0;
    }
    // Each field is a sign bit above an n - 1 bit magnitude, with x in the highest field.
    const int max = (1 << (n - 1)) - 1;
    const float bias = 0.5f / float(max);
    uint32_t bits = 0;
    for (int i = 0; i < 3; i++) {
        const float c = dir[i];
        // The bias adds one half after scaling, so the truncation below rounds to nearest. With n
        // = 3 and max = 3, 0.6 becomes 2.3 and is stored as 2. A NaN fails both comparisons and is
        // stored as 0.
        const float m = (std::fabs(c) + bias) * float(max);
        // Out-of-range components are held to the largest magnitude so they
        // cannot spill into the neighbouring field.
        const int magnitude = m >= float(max) ? max : (m >= 0.0f ? int(m) : 0);
        const uint32_t sign = std::signbit(c) ? 1u : 0u;
        bits |= ((sign << (n - 1)) | uint32_t(magnitude)) << (n * (2 - i));
    }
    return int(bits);
}

xoVec3 xoBitMsg::BitsToDir(int bits, int numBits) {
    static const float sign[2] = {1.0f, -1.0f};
    const int n = DirComponentBits(numBits);
    if (!n) {
        LogPrintf("xoBitMsg::BitsToDir: bad numBits %i\n", numBits);
        return xoVec3(0.0f, 0.0f, 0.0f);
    }
    const uint32_t u = uint32_t(bits);
    const uint32_t max = (1u << (n - 1)) - 1;
    const float invMax = 1.0f / float(max);
    float c[3];
    for (int i = 0; i < 3; i++) {
        const int shift = n * (2 - i);
        // Undoes the scaling: a magnitude of 2 with max = 3 comes back as 0.667, negated if the
        // sign bit is set.
        c[i] = invMax * (float((u >> shift) & max) * sign[(u >> (shift + n - 1)) & 1]);
    }
    // One step of the fast reciprocal square root.
    const float q = c[0] * c[0] + c[1] * c[1] + c[2] * c[2];
    uint32_t qi;
    std::memcpy(&qi, &q, sizeof qi);
    const uint32_t ri = 0x5F3759DFu - (qi >> 1);
    float r;
    std::memcpy(&r, &ri, sizeof r);
    // Rounded components no longer have length 1, so they are scaled back to nearly that. An
    // all-zero direction stays zero, since r is finite even for q = 0.
    r = r * (1.5f - 0.5f * q * r * r);
    return xoVec3(c[0] * r, c[1] * r, c[2] * r);
}

// ---------------------------------------------------------------------------
// Delta messages

namespace {

const int kCompareSize = 1024;

// Takes the FieldKind as a plain number, so reordering that enum would change the widths chosen
// here.
int CounterBits(int kind) { return kind == 2 ? kByteCounterBits : kind == 3 ? kShortCounterBits : kLongCounterBits; }

} // namespace

xoBitMsgDelta::xoBitMsgDelta()
    : base(nullptr), newBase(nullptr), writeDelta(nullptr), readDelta(nullptr), changed(false) {}

// The three messages are borrowed, not copied, and their read and write positions are left as they
// stand; the caller sets those before using the delta.
void xoBitMsgDelta::Init(const xoBitMsg *base_, xoBitMsg *newBase_, xoBitMsg *delta) {
    base = base_;
    newBase = newBase_;
    writeDelta = delta;
    readDelta = delta;
    changed = false;
}

void xoBitMsgDelta::Init(const xoBitMsg *base_, xoBitMsg *newBase_, const xoBitMsg *delta) {
    base = base_;
    newBase = newBase_;
    // With no delta to write to, the write methods still fill newBase, then log and stop.
    writeDelta = nullptr;
    readDelta = delta;
    changed = false;
}

// Bit fields, delta values and counters share one shape: the base and the new
// base hold the plain value; the delta holds the field's own form.
void xoBitMsgDelta::WriteField(FieldKind kind, int oldValue, int newValue, int numBits) {
    const int plainBits = kind == FIELD_BITS || kind == FIELD_DELTA ? numBits : CounterBits(kind);
    // Written before the comparison, so the new base is complete even when the field has not
    // changed.
    if (newBase) newBase->WriteBits(newValue, plainBits);
    if (!writeDelta) {
        LogPrintf("xoBitMsgDelta: no delta message to write to\n");
        return;
    }
    if (base) {
        // Reading the base moves it on by one field, which keeps it in step with the delta. The
        // comparison uses the value as stored: 300 in 8 bits reads back as 44 and so counts as
        // changed.
        if (base->ReadBits(plainBits) == newValue) {
            writeDelta->WriteBits(0, 1);
            return;
        }
        writeDelta->WriteBits(1, 1);
    }
    // A delta value or counter is coded against oldValue, not against the base, and WriteDelta
    // puts a second flag of its own after the one above.
    switch (kind) {
    case FIELD_BITS: writeDelta->WriteBits(newValue, numBits); break;
    case FIELD_DELTA: writeDelta->WriteDelta(oldValue, newValue, numBits); break;
    case FIELD_BYTE_COUNTER: writeDelta->WriteDeltaByteCounter(oldValue, newValue); break;
    case FIELD_SHORT_COUNTER: writeDelta->WriteDeltaShortCounter(oldValue, newValue); break;
    case FIELD_LONG_COUNTER: writeDelta->WriteDeltaLongCounter(oldValue, newValue); break;
    }
    changed = true;
}

int xoBitMsgDelta::ReadField(FieldKind kind, int oldValue, int numBits) const {
    const int plainBits = kind == FIELD_BITS || kind == FIELD_DELTA ? numBits : CounterBits(kind);
    int value;
    bool fromDelta = false;
    if (base) {
        // Read whatever the flag says, both as the result for an unchanged field and to keep the
        // base in step.
        value = base->ReadBits(plainBits);
        // No bit left in the delta reads as -1, which counts as a change.
        if (readDelta && readDelta->ReadBits(1) != 0) fromDelta = true;
    } else if (readDelta) {
        fromDelta = true;
    } else {
        LogPrintf("xoBitMsgDelta: no message to read from\n");
        value = kind == FIELD_BITS ? -1 : oldValue;
    }
    if (fromDelta) {
        switch (kind) {
        case FIELD_BITS: value = readDelta->ReadBits(numBits); break;
        case FIELD_DELTA: value = readDelta->ReadDelta(oldValue, numBits); break;
        case FIELD_BYTE_COUNTER: value = readDelta->ReadDeltaByteCounter(oldValue); break;
        case FIELD_SHORT_COUNTER: value = readDelta->ReadDeltaShortCounter(oldValue); break;
        default: value = readDelta->ReadDeltaLongCounter(oldValue); break;
        }
        changed = true;
    }
    // Stored in plain form whether or not it changed, so that newBase can serve as the base for a
    // later message.
    if (newBase) newBase->WriteBits(value, plainBits);
    return value;
}

// The old value is unused for plain bits; likewise the counter methods pass a width of 0, because
// CounterBits supplies it.
void xoBitMsgDelta::WriteBits(int value, int numBits) { WriteField(FIELD_BITS, 0, value, numBits); }

void xoBitMsgDelta::WriteDelta(int oldValue, int newValue, int numBits) {
    WriteField(FIELD_DELTA, oldValue, newValue, numBits);
}

void xoBitMsgDelta::WriteDeltaByteCounter(int oldValue, int newValue) {
    WriteField(FIELD_BYTE_COUNTER, oldValue, newValue, 0);
}

void xoBitMsgDelta::WriteDeltaShortCounter(int oldValue, int newValue) {
    WriteField(FIELD_SHORT_COUNTER, oldValue, newValue, 0);
}

void xoBitMsgDelta::WriteDeltaLongCounter(int oldValue, int newValue) {
    WriteField(FIELD_LONG_COUNTER, oldValue, newValue, 0);
}

int xoBitMsgDelta::ReadBits(int numBits) const { return ReadField(FIELD_BITS, 0, numBits); }

int xoBitMsgDelta::ReadDelta(int oldValue, int numBits) const { return ReadField(FIELD_DELTA, oldValue, numBits); }

int xoBitMsgDelta::ReadDeltaByteCounter(int oldValue) const { return ReadField(FIELD_BYTE_COUNTER, oldValue, 0); }

int xoBitMsgDelta::ReadDeltaShortCounter(int oldValue) const { return ReadField(FIELD_SHORT_COUNTER, oldValue, 0); }

int xoBitMsgDelta::ReadDeltaLongCounter(int oldValue) const { return ReadField(FIELD_LONG_COUNTER, oldValue, 0); }

void xoBitMsgDelta::WriteData(const void *data, int length) {
    if (length < 0) length = 0;
    if (newBase) newBase->WriteData(data, length);
    if (!writeDelta) {
        LogPrintf("xoBitMsgDelta: no delta message to write to\n");
        return;
    }
    if (base) {
        // Compare in pieces of the stack buffer, always consuming exactly length
        // bytes of the base; a base that runs short counts as changed.
        unsigned char baseData[kCompareSize];
        const unsigned char *bytes = static_cast<const unsigned char *>(data);
        bool same = true;
        for (int done = 0; done < length;) {
            const int piece = length - done < kCompareSize ? length - done : kCompareSize;
            const int got = base->ReadData(baseData, piece);
            if (same && (got != piece || std::memcmp(baseData, bytes + done, size_t(piece)) != 0)) same = false;
            done += piece;
        }
        if (same) {
            writeDelta->WriteBits(0, 1);
            return;
        }
        writeDelta->WriteBits(1, 1);
    }
    // The bytes start on a fresh byte, so the flag bit takes up the rest of its own; ReadData
    // skips the same bits on the other side.
    writeDelta->WriteData(data, length);
    changed = true;
}

void xoBitMsgDelta::ReadData(void *data, int length) const {
    if (length < 0) length = 0;
    unsigned char *bytes = static_cast<unsigned char *>(data);
    bool fromDelta = false;
    if (base) {
        const int got = base->ReadData(bytes, length);
        // A base that runs short leaves zeros, not old buffer contents, if the delta says nothing
        // changed.
        if (got < length) std::memset(bytes + got, 0, size_t(length - got));
        if (readDelta && readDelta->ReadBits(1) != 0) fromDelta = true;
    } else if (readDelta) {
        fromDelta = true;
    } else {
        LogPrintf("xoBitMsgDelta: no message to read from\n");
    }
    if (fromDelta) {
        readDelta->ReadData(bytes, length);
        changed = true;
    }
    if (newBase) newBase->WriteData(bytes, length);
}

void xoBitMsgDelta::WriteString(const char *s, int maxLength) {
    // Null is treated as an empty string, so that the comparison with the base below has text to
    // work on.
    if (!s) s = "";
    if (newBase) newBase->WriteString(s, maxLength);
    if (!writeDelta) {
        LogPrintf("xoBitMsgDelta: no delta message to write to\n");
        return;
    }
    if (base) {
        char baseString[kCompareSize];
        base->ReadString(baseString, sizeof baseString);
        // The base text has been through ReadString, which turns '%' into '.', so a string
        // containing '%' does not match and is sent again even if unchanged.
        if (xoStr::Cmp(s, baseString) == 0) {
            writeDelta->WriteBits(0, 1);
            return;
        }
        writeDelta->WriteBits(1, 1);
    }
    writeDelta->WriteString(s, maxLength);
    changed = true;
}

void xoBitMsgDelta::ReadString(char *buffer, int bufferSize) const {
    bool fromDelta = false;
    if (base) {
        char baseString[kCompareSize];
        // Read into a local buffer first, because the flag that decides whether this text is
        // wanted comes from the other message.
        base->ReadString(baseString, sizeof baseString);
        if (readDelta && readDelta->ReadBits(1) != 0) fromDelta = true;
        else xoStr::Copynz(buffer, baseString, bufferSize);
    } else if (readDelta) {
        fromDelta = true;
    } else {
        LogPrintf("xoBitMsgDelta: no message to read from\n");
        if (buffer && bufferSize > 0) buffer[0] = 0;
    }
    if (fromDelta) {
        readDelta->ReadString(buffer, bufferSize);
        changed = true;
    }
    // The new base receives the text as the buffer holds it, cut to bufferSize; without a usable
    // buffer it receives an empty string, so the field is still present.
    if (newBase) newBase->WriteString(buffer && bufferSize > 0 ? buffer : "");
}

} // namespace vesk
