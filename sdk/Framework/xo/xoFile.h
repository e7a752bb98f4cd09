/*
 * Gives callers one stream interface over four kinds of storage: a stdio handle, an entry of a zip
 * archive, a block of memory and a bit message. The base class has no pure virtual method, so a
 * backing overrides what it supports and inherits the rest. For disk files and archive entries the
 * opener creates the object first and then fills its public fields, so such a stream is ready only
 * once its handle or reader, names and length are set.
 */
#pragma once
// Open files: on disk, inside a zip archive, over memory and over a bit message.
#include <cstdarg>
#include <cstdio>

#include "xo/xoStr.h"

namespace vesk {

class xoBitMsg;
class ZipEntryReader;

enum fsOrigin_t { SEEK_FROM_CURRENT = 0, SEEK_FROM_END = 1, SEEK_FROM_START = 2 };

// Formats like printf, but a bare %f (%e, %g) prints without trailing zeros and
// backslash escapes in the format are resolved. Writes at most size - 1
// characters and a terminating zero; returns the number written.
int FS_WriteFloatString(char *out, int size, const char *format, va_list args);

class xoFile {
public:
    // Virtual because the file system closes a stream by deleting it through a base pointer.
    virtual ~xoFile() {}
    virtual const char *GetName();
    virtual const char *GetFullPath();
    virtual int Read(void *buffer, int len);
    virtual int Write(const void *buffer, int len);
    virtual int Length();
    virtual int Timestamp();
    virtual int Tell();
    virtual void ForceFlush();
    virtual void Flush();
    virtual int Seek(long offset, fsOrigin_t origin);
    virtual void Rewind();
    // The attribute counts the implicit this as argument 1, so the format is argument 2 and the
    // checked values start at 3.
    virtual int Printf(const char *format, ...) __attribute__((format(printf, 2, 3)));
    virtual int VPrintf(const char *format, va_list args);
    virtual int WriteFloatString(const char *format, ...);
};

class xoFile_Permanent : public xoFile {
public:
    xoFile_Permanent();
    ~xoFile_Permanent() override;
    const char *GetName() override { return name.c_str(); }
    const char *GetFullPath() override { return fullPath.c_str(); }
    int Read(void *buffer, int len) override;
    int Write(const void *buffer, int len) override;
    // Returns the figure stored when the file was opened; the host is not asked again.
    int Length() override { return fileLength; }
    int Timestamp() override { return 0; }
    int Tell() override;
    void ForceFlush() override;
    void Flush() override;
    int Seek(long offset, fsOrigin_t origin) override;

    xoStr name;
    xoStr fullPath;
    int mode;
    int fileLength;
    // Stays null when the open fails, and the opener then deletes the object, so the destructor
    // also runs without a stream.
    FILE *handle;
    bool flushAfterWrite;
};

class xoFile_InZip : public xoFile {
public:
    xoFile_InZip();
    ~xoFile_InZip() override;
    const char *GetName() override { return name.c_str(); }
    const char *GetFullPath() override { return fullPath.c_str(); }
    int Read(void *buffer, int len) override;
    int Write(const void *buffer, int len) override;
    int Length() override { return fileLength; }
    int Timestamp() override { return 0; }
    int Tell() override;
    void ForceFlush() override;
    void Flush() override;
    int Seek(long offset, fsOrigin_t origin) override;

    // False when the entry was read whole and its bytes do not match its
    // CRC (damage).
    bool CloseEntry();

    xoStr name;
    xoStr fullPath;
    // The entry's place in the archive's directory, copied from the pack; reading goes through the
    // reader instead.
    int entryPosition;
    int fileLength;
    ZipEntryReader *reader;  // owned
};

class xoFile_Memory : public xoFile {
public:
    xoFile_Memory();
    explicit xoFile_Memory(const char *name);
    xoFile_Memory(const char *name, char *data, int length);
    xoFile_Memory(const char *name, const char *data, int length);
    ~xoFile_Memory() override;
    const char *GetName() override { return name.c_str(); }
    const char *GetFullPath() override { return name.c_str(); }
    int Read(void *buffer, int len) override;
    int Write(const void *buffer, int len) override;
    int Length() override { return fileLength; }
    int Timestamp() override { return 0; }
    // The position is the distance from the start of the buffer: a cursor 12 bytes in gives 12.
    int Tell() override { return (int)(cursor - bufferStart); }
    void ForceFlush() override {}
    void Flush() override {}
    int Seek(long offset, fsOrigin_t origin) override;

    virtual void MakeReadOnly();
    virtual void Clear(bool freeData = true);
    void SetData(const char *data, int length);
    const char *GetDataPtr() const { return bufferStart; }

    xoStr name;
    int mode;
    int maximumSize;
    int fileLength;
    int allocatedSize;
    int growthStep;
    char *bufferStart;
    char *cursor;

private:
    // All three conditions must hold: a buffer with no allocated size, or one with a maximum size
    // set, does not count as the object's own.
    bool OwnsBuffer() const { return bufferStart && allocatedSize > 0 && maximumSize == 0; }
};

// Keeps only a pointer to the caller's message, so the message must outlive this object.
class xoFile_BitMsg : public xoFile {
public:
    explicit xoFile_BitMsg(xoBitMsg &message);
    explicit xoFile_BitMsg(const xoBitMsg &message);
    const char *GetName() override { return name.c_str(); }
    const char *GetFullPath() override { return name.c_str(); }
    int Read(void *buffer, int len) override;
    int Write(const void *buffer, int len) override;
    int Length() override;
    int Timestamp() override { return 0; }
    int Tell() override;
    void ForceFlush() override {}
    void Flush() override {}
    // Refuses every seek with -1, whatever the offset or origin.
    int Seek(long offset, fsOrigin_t origin) override { return -1; }

    xoStr name;
    int mode;
    xoBitMsg *message;  // not owned
};

}  // namespace vesk
