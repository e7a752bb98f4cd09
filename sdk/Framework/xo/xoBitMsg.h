#pragma once

// Bit-packed messages over a caller-supplied buffer. Bits fill each byte from
// the least significant bit upward; values are stored low bit first. Running
// out of room empties the message and sets its overflow state; reading past
// the end returns -1 (or a short count) and never touches bytes beyond the
// message's size.
namespace vesk {

class xoVec3;

class xoBitMsg {
public:
    xoBitMsg();

    // Writable and readable message over data; curSize is left as it is.
    void Init(unsigned char *data, int length);
    // Read-only message over data.
    void Init(const unsigned char *data, int length);

    unsigned char *GetData() { return writeData; }
    const unsigned char *GetData() const { return readData; }
    int GetMaxSize() const { return maxSize; }
    void SetAllowOverflow(bool set) { allowOverflow = set; }
    bool IsOverflowed() const { return overflowed; }

    // Bytes in use. SetSize clamps to [0, maxSize] and continues writing at a byte boundary.
    int GetSize() const { return curSize; }
    void SetSize(int size);
    int GetWriteBit() const { return writeBit; }
    int GetNumBitsWritten() const { return (curSize << 3) - ((8 - writeBit) & 7); }
    int GetRemainingSpace() const { return maxSize - curSize; }
    // Starts writing anew: empty, not overflowed.
    void BeginWriting();

    int GetReadCount() const { return readCount; }
    int GetReadBit() const { return readBit; }
    int GetNumBitsRead() const { return (readCount << 3) - ((8 - readBit) & 7); }
    int GetRemainingReadBits() const;
    // Starts reading from the first byte.
    void BeginReading() const;

    // False when numBytes more bytes fit; otherwise empties the message, marks it
    // overflowed and returns true.
    bool CheckOverflow(int numBytes);
    // Reserves length bytes at the end for the caller to fill. Null when the
    // message is not writable, the length is negative, or it exceeds the whole
    // message even after an overflow emptied it.
    unsigned char *GetByteSpace(int length);

    // numBits 1..32 unsigned, -1..-31 signed.
    void WriteBits(int value, int numBits);
    void WriteData(const void *data, int length);
    // maxLength < 0: no limit; otherwise at most maxLength bytes including the terminator.
    void WriteString(const char *s, int maxLength = -1);
    void WriteDelta(int oldValue, int newValue, int numBits);
    void WriteDeltaByteCounter(int oldValue, int newValue);
    void WriteDeltaShortCounter(int oldValue, int newValue);
    void WriteDeltaLongCounter(int oldValue, int newValue);

    // -1 when fewer bits remain than the width asks for.
    int ReadBits(int numBits) const;
    // Copies (or skips, when data is null) up to length bytes; returns how many were taken.
    int ReadData(void *data, int length) const;
    // Always zero-terminates when bufferSize > 0; returns the characters stored.
    int ReadString(char *buffer, int bufferSize) const;
    int ReadDelta(int oldValue, int numBits) const;
    int ReadDeltaByteCounter(int oldValue) const;
    int ReadDeltaShortCounter(int oldValue) const;
    int ReadDeltaLongCounter(int oldValue) const;

    // A unit direction packed into numBits / 3 bits per component (a sign bit and
    // a magnitude), x in the top third; numBits 6 to 32.
    static int DirToBits(const xoVec3 &dir, int numBits);
    static xoVec3 BitsToDir(int bits, int numBits);

private:
    void WriteDeltaCounter(int oldValue, int newValue, int counterBits, int fieldBits);
    int ReadDeltaCounter(int oldValue, int fieldBits) const;

    unsigned char *writeData;
    const unsigned char *readData;
    int maxSize;
    int curSize;
    int writeBit;
    mutable int readCount;
    mutable int readBit;
    bool allowOverflow;
    bool overflowed;
};

// Writes and reads a state as changes against a base state: each field is
// compared with the base's and only differing fields go into the delta, behind
// a one-bit flag. Writer and reader must make the same calls in the same order.
class xoBitMsgDelta {
public:
    xoBitMsgDelta();

    // For writing: base may be null (no base), newBase may be null.
    void Init(const xoBitMsg *base, xoBitMsg *newBase, xoBitMsg *delta);
    // For reading.
    void Init(const xoBitMsg *base, xoBitMsg *newBase, const xoBitMsg *delta);

    bool HasChanged() const { return changed; }

    void WriteBits(int value, int numBits);
    void WriteDelta(int oldValue, int newValue, int numBits);
    void WriteDeltaByteCounter(int oldValue, int newValue);
    void WriteDeltaShortCounter(int oldValue, int newValue);
    void WriteDeltaLongCounter(int oldValue, int newValue);
    void WriteData(const void *data, int length);
    void WriteString(const char *s, int maxLength = -1);

    int ReadBits(int numBits) const;
    int ReadDelta(int oldValue, int numBits) const;
    int ReadDeltaByteCounter(int oldValue) const;
    int ReadDeltaShortCounter(int oldValue) const;
    int ReadDeltaLongCounter(int oldValue) const;
    void ReadData(void *data, int length) const;
    void ReadString(char *buffer, int bufferSize) const;

private:
    enum FieldKind { FIELD_BITS, FIELD_DELTA, FIELD_BYTE_COUNTER, FIELD_SHORT_COUNTER, FIELD_LONG_COUNTER };
    void WriteField(FieldKind kind, int oldValue, int newValue, int numBits);
    int ReadField(FieldKind kind, int oldValue, int numBits) const;

    const xoBitMsg *base;
    xoBitMsg *newBase;
    xoBitMsg *writeDelta;
    const xoBitMsg *readDelta;
    mutable bool changed;
};

} // namespace vesk
