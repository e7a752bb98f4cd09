#pragma once

// Bit-packed messages over a caller-supplied buffer. Bits fill each byte from
// the least significant bit upward; values are stored low bit first. Running
// out of room empties the message and sets its overflow state; reading past
// the end returns -1 (or a short count) and never touches bytes beyond the
// message's size.
namespace vesk {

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

} // namespace vesk
