/*
 * Gives disk files, archive entries, memory buffers and bit messages a common set of read, write,
 * seek and tell operations over a base class that refuses them. The text writers format into a
 * fixed stack buffer and hand the result to Write. Disk and memory handles work in one direction
 * at a time: mode 0 reads, any other mode writes. Reads from disk and archives also add to the
 * read count of the global fileSystem, which must exist by then.
 */
#include "xo/xoFile.h"

#include <climits>
#include <cstring>

#include "Util/Log.h"
#include "xo/xoBitMsg.h"
#include "xo/xoFileSystem.h"
#include "xo/xoHeap.h"
#include "xo/xoUnzip.h"

namespace vesk {

namespace {

const int kFormatArea = 4096;
const int kSkipChunk = 32768;

// Appends text to out[0..size) without passing its end; keeps out terminated.
void PutText(char *out, int size, int &used, const char *text) {
    while (*text && used < size - 1) out[used++] = *text++;
    if (size > 0) out[used < size ? used : size - 1] = '\0';
}

}  // namespace

// Formats like printf, but a plain float directive prints without trailing zeros, and
// two-character backslash escapes in the format are translated. Output that does not fit is cut
// off, always leaving a terminator; the return value is the length actually stored.
int FS_WriteFloatString(char *out, int size, const char *format, va_list argPtr) {
    if (!out || size < 1) return 0;
    va_list args;
    // Arguments are taken from a copy, so the caller's list is not advanced and still needs its
    // own va_end.
    va_copy(args, argPtr);
    int used = 0;
    out[0] = '\0';
    char piece[1100];
    char directive[64];
    while (*format) {
        if (*format == '\\') {
            char c = format[1];
            // A lone backslash at the end of the format stops the loop, as stepping over two
            // characters would pass the terminator.
            if (c == '\0') break;
            switch (c) {
            case '\\': PutText(out, size, used, "\\"); break;
            case 'n': PutText(out, size, used, "\n"); break;
            case 't': PutText(out, size, used, "\t"); break;
            case 'v': PutText(out, size, used, "\v"); break;
            default: LogPrintf("FS_WriteFloatString: unknown escape character '%c'\n", c); break;
            }
            format += 2;
            continue;
        }
        if (*format != '%') {
            char one[2] = {*format++, '\0'};
            PutText(out, size, used, one);
            continue;
        }
        // Gather "%", flags, width and precision, then the conversion.
        int n = 0;
        directive[n++] = *format++;
        // The check of *format comes first because strchr also finds the terminating zero.
        // Stopping at 62 characters keeps room in the 64-byte directive for the conversion and the
        // terminator.
        while (*format && strchr(".0123456789-+#", *format) && n < (int)sizeof(directive) - 2)
            directive[n++] = *format++;
        char conv = *format;
        if (conv) {
            directive[n++] = conv;
            format++;
        }
        directive[n] = '\0';
        switch (conv) {
        case '%': PutText(out, size, used, "%"); break;
        case 'e':
        case 'E':
        case 'f':
        case 'g':
        case 'G': {
            double v = va_arg(args, double);
            // Three or more characters mean that flags, width or precision were given, and the
            // directive is used as written. A bare %f, %e or %g is printed with ten decimals and
            // trimmed: 0.5000000000 becomes 0.5, and 100.0000000000 becomes 100. Zeros go before
            // the point, so the zeros of 100 itself survive.
            if (n >= 3) {
                snprintf(piece, sizeof(piece), directive, v);
            } else {
                snprintf(piece, sizeof(piece), "%1.10f", v);
                int l = (int)strlen(piece);
                while (l > 0 && piece[l - 1] == '0') piece[--l] = '\0';
                while (l > 0 && piece[l - 1] == '.') piece[--l] = '\0';
            }
            PutText(out, size, used, piece);
            break;
        }
        case 'd':
        case 'i':
        case 'o':
        case 'u':
        case 'x':
        case 'X':
            snprintf(piece, sizeof(piece), directive, va_arg(args, int));
            PutText(out, size, used, piece);
            break;
        case 'c':
            snprintf(piece, sizeof(piece), directive, va_arg(args, int));
            PutText(out, size, used, piece);
            break;
        case 's': {
            const char *text = va_arg(args, const char *);
            // Strings go straight into out, so they are not limited by the size of piece. snprintf
            // returns the length it wanted, not what it stored, hence the clamp: with size 10,
            // used 4 and a 20-character string, used becomes 9.
            int need = snprintf(out + used, (size_t)(size - used), directive, text ? text : "(null)");
            if (need > 0) used += need < size - 1 - used ? need : size - 1 - used;
            break;
        }
        default: LogPrintf("FS_WriteFloatString: invalid format %s\n", directive); break;
        }
        // The format ended inside a directive. It has been logged above, and there is nothing left
        // to parse.
        if (!conv) break;
    }
    va_end(args);
    return used;
}

// --- xoFile ----------------------------------------------------------------

const char *xoFile::GetName() { return ""; }
const char *xoFile::GetFullPath() { return ""; }
int xoFile::Read(void *, int) {
    LogPrintf("xoFile::Read: cannot read from xoFile\n");
    return 0;
}
int xoFile::Write(const void *, int) {
    LogPrintf("xoFile::Write: cannot write to xoFile\n");
    return 0;
}
int xoFile::Length() { return 0; }
int xoFile::Timestamp() { return 0; }
int xoFile::Tell() { return 0; }
void xoFile::ForceFlush() {}
void xoFile::Flush() {}
int xoFile::Seek(long, fsOrigin_t) { return -1; }
// Expressed through Seek, so it does whatever seeking to offset 0 does for the handle.
void xoFile::Rewind() { Seek(0, SEEK_FROM_START); }

// Line ends are converted after formatting, so the text written can be longer than the format
// buffer, and the return value counts the added carriage returns.
int xoFile::Printf(const char *format, ...) {
    char buf[kFormatArea];
    va_list args;
    va_start(args, format);
    xoStr::vsnPrintf(buf, kFormatArea - 1, format, args);
    va_end(args);
    xoStr text(buf);
    text.Replace("\n", "\r\n");
    return Write(text.c_str(), text.Length());
}

// Unlike Printf, this writes line ends as they stand, without adding carriage returns.
int xoFile::VPrintf(const char *format, va_list args) {
    char buf[kFormatArea];
    xoStr::vsnPrintf(buf, kFormatArea - 1, format, args);
    return Write(buf, (int)strlen(buf));
}

int xoFile::WriteFloatString(const char *format, ...) {
    char buf[kFormatArea];
    va_list args;
    va_start(args, format);
    int len = FS_WriteFloatString(buf, kFormatArea, format, args);
    va_end(args);
    return Write(buf, len);
}

// --- on disk ---------------------------------------------------------------

xoFile_Permanent::xoFile_Permanent()
    : name("invalid"), mode(0), fileLength(0), handle(nullptr), flushAfterWrite(false) {}

// The handle is owned by this object once set, and closing it here also writes out what stdio
// still buffers.
xoFile_Permanent::~xoFile_Permanent() {
    if (handle) fclose(handle);
}

// Loops because fread may deliver less than asked. One empty read is tolerated; the second ends
// the loop, and the bytes gathered so far are returned, so a short count marks the end of the file
// or an error.
int xoFile_Permanent::Read(void *buffer, int len) {
    if (mode) {
        LogPrintf("xoFile_Permanent::Read: %s not opened in read mode\n", name.c_str());
        return 0;
    }
    if (!handle || len <= 0 || !buffer) return 0;
    char *buf = (char *)buffer;
    int remaining = len;
    bool triedOnce = false;
    while (remaining) {
        size_t got = fread(buf, 1, (size_t)remaining, handle);
        if (got == 0) {
            if (triedOnce) {
                fileSystem->AddToReadCount(len - remaining);
                return len - remaining;
            }
            triedOnce = true;
        }
        remaining -= (int)got;
        buf += got;
    }
    fileSystem->AddToReadCount(len);
    return len;
}

// Retries like Read, but a second empty fwrite makes the whole call return 0, whatever earlier
// passes wrote. The result is therefore either len or 0.
int xoFile_Permanent::Write(const void *buffer, int len) {
    if (!mode) {
        LogPrintf("xoFile_Permanent::Write: %s not opened in write mode\n", name.c_str());
        return 0;
    }
    if (!handle || len <= 0 || !buffer) return 0;
    const char *buf = (const char *)buffer;
    int remaining = len;
    bool triedOnce = false;
    while (remaining) {
        size_t put = fwrite(buf, 1, (size_t)remaining, handle);
        if (put == 0) {
            if (triedOnce) {
                LogPrintf("xoFile_Permanent::Write: 0 bytes written to %s\n", name.c_str());
                return 0;
            }
            triedOnce = true;
        }
        remaining -= (int)put;
        buf += put;
        fileLength += (int)put;
    }
    if (flushAfterWrite) fflush(handle);
    return len;
}

int xoFile_Permanent::Tell() { return handle ? (int)ftell(handle) : 0; }

void xoFile_Permanent::ForceFlush() {
    if (handle) setvbuf(handle, nullptr, _IONBF, 0);
}

void xoFile_Permanent::Flush() {
    if (handle) fflush(handle);
}

// Returns what fseek returns, 0 for success. The offset is passed on unchanged, so moving back
// from the end takes a negative one. An unknown origin is logged and treated as relative to the
// current position.
int xoFile_Permanent::Seek(long offset, fsOrigin_t origin) {
    int whence;
    switch (origin) {
    case SEEK_FROM_CURRENT: whence = SEEK_CUR; break;
    case SEEK_FROM_END: whence = SEEK_END; break;
    case SEEK_FROM_START: whence = SEEK_SET; break;
    default:
        whence = SEEK_CUR;
        LogPrintf("xoFile_Permanent::Seek: bad origin for %s\n", name.c_str());
        break;
    }
    if (!handle) return -1;
    return fseek(handle, offset, whence);
}

// --- inside an archive -----------------------------------------------------

xoFile_InZip::xoFile_InZip() : name("invalid"), entryPosition(0), fileLength(0), reader(nullptr) {}

// The reader belongs to this object; deleting a null one does nothing.
xoFile_InZip::~xoFile_InZip() { delete reader; }

// Passes on the reader's own check of the entry; without a reader the answer is false.
bool xoFile_InZip::CloseEntry() { return reader && reader->Check(); }

int xoFile_InZip::Read(void *buffer, int len) {
    if (!reader || len <= 0 || !buffer) return 0;
    int got = reader->Read(buffer, (unsigned long)len);
    // A negative count is the reader's error code. Callers see 0, the same as at the end of the
    // entry, so only the log tells the two apart.
    if (got < 0) {
        LogPrintf("ERROR: xoFile_InZip::Read: damaged data in %s (error %d)\n", fullPath.c_str(), got);
        return 0;
    }
    fileSystem->AddToReadCount(got);
    return got;
}

int xoFile_InZip::Write(const void *, int) {
    LogPrintf("xoFile_InZip::Write: cannot write to the zipped file %s\n", name.c_str());
    return 0;
}

int xoFile_InZip::Tell() { return reader ? (int)reader->Tell() : 0; }

void xoFile_InZip::ForceFlush() {
    LogPrintf("xoFile_InZip::ForceFlush: cannot flush the zipped file %s\n", name.c_str());
}

void xoFile_InZip::Flush() { LogPrintf("xoFile_InZip::Flush: cannot flush the zipped file %s\n", name.c_str()); }

// The entry can only be unpacked forward, so every move turns into an optional rewind followed by
// reading and discarding. A backward seek costs as much as unpacking from the start to the target.
int xoFile_InZip::Seek(long offset, fsOrigin_t origin) {
    if (!reader) return -1;
    switch (origin) {
    case SEEK_FROM_END:
        // Here the offset counts back from the end: in an entry of 100 bytes, 10 leads to position
        // 90, which is then reached from the start.
        offset = fileLength - offset;
        // fall through
    case SEEK_FROM_START:
        if (!reader->Rewind()) return -1;
        // The rewind has already put the reader at position 0, so zero and negative targets end
        // here as success.
        if (offset <= 0) return 0;
        break;
    case SEEK_FROM_CURRENT:
        if (offset < 0) {
            // Data only reads forward: go back to the start and skip ahead.
            long target = Tell() + offset;
            // A target before the start is refused without moving, since the rewind has not
            // happened yet.
            if (target < 0) return -1;
            return Seek(target, SEEK_FROM_START);
        }
        break;
    default:
        LogPrintf("xoFile_InZip::Seek: bad origin for %s\n", name.c_str());
        return -1;
    }
    static char scratch[kSkipChunk];
    long done = 0;
    // Skips in full chunks and then the rest: 70000 bytes become two reads of 32768 and one of
    // 4464. A short read means the target lies past the end or the data is damaged, and the seek
    // fails with the position already moved.
    while (offset - done > kSkipChunk) {
        int got = Read(scratch, kSkipChunk);
        if (got < kSkipChunk) return -1;
        done += got;
    }
    if (offset - done > 0) done += Read(scratch, (int)(offset - done));
    return done == offset ? 0 : -1;
}

// --- over memory -----------------------------------------------------------

xoFile_Memory::xoFile_Memory()
    : name("*unknown*"), mode(1), maximumSize(0), fileLength(0), allocatedSize(0), growthStep(16384),
      bufferStart(nullptr), cursor(nullptr) {}

xoFile_Memory::xoFile_Memory(const char *n) : xoFile_Memory() { name = n; }

// Writes into the caller's buffer, starting empty. A nonzero maximumSize makes Write refuse to
// grow, and since a terminator is always stored, 100 bytes of buffer hold at most 99 of data.
xoFile_Memory::xoFile_Memory(const char *n, char *data, int length) : xoFile_Memory() {
    name = n;
    maximumSize = length;
    allocatedSize = length;
    bufferStart = cursor = data;
}

xoFile_Memory::xoFile_Memory(const char *n, const char *data, int length) : xoFile_Memory() {
    name = n;
    SetData(data, length);
}

xoFile_Memory::~xoFile_Memory() {
    if (OwnsBuffer()) Mem_Free(bufferStart);
}

// Switches the handle to reading the caller's bytes in place. Nothing is copied, so the data must
// outlive its use here. A buffer grown earlier has to be released first, while the fields that
// describe it are still intact.
void xoFile_Memory::SetData(const char *data, int length) {
    if (OwnsBuffer()) Mem_Free(bufferStart);
    mode = 0;
    maximumSize = 0;
    allocatedSize = 0;
    fileLength = length < 0 ? 0 : length;
    growthStep = 16384;
    // Casting const away is acceptable because mode 0 makes Write return before it touches the
    // buffer.
    bufferStart = cursor = const_cast<char *>(data);
}

// Turns written content into a readable file by changing the mode and going back to the start; the
// buffer and its contents stay.
void xoFile_Memory::MakeReadOnly() {
    mode = 0;
    Rewind();
}

// Empties the file. Without freeData the buffer is kept and refilled from its beginning, which
// saves allocating again.
void xoFile_Memory::Clear(bool freeData) {
    fileLength = 0;
    growthStep = 16384;
    if (freeData) {
        // Only a buffer this handle grew itself is released; a handle made
        // over a caller's fixed buffer keeps its limit, so it never grows.
        if (OwnsBuffer()) Mem_Free(bufferStart);
        allocatedSize = 0;
        bufferStart = cursor = nullptr;
    } else {
        cursor = bufferStart;
    }
}

int xoFile_Memory::Read(void *buffer, int len) {
    if (mode) {
        LogPrintf("xoFile_Memory::Read: %s not opened in read mode\n", name.c_str());
        return 0;
    }
    if (len <= 0 || !buffer || !bufferStart) return 0;
    // Reading stops at fileLength, not at the allocated size, so spare room and the terminator are
    // never returned. At the end left is 0 and so is the result.
    int left = (int)(bufferStart + fileLength - cursor);
    if (len > left) len = left;
    memcpy(buffer, cursor, (size_t)len);
    cursor += len;
    return len;
}

// Writes all of len or nothing. A growable buffer is enlarged as needed, and the content is kept
// zero-terminated so that it can be used as a string.
int xoFile_Memory::Write(const void *buffer, int len) {
    if (!mode) {
        LogPrintf("xoFile_Memory::Write: %s not opened in write mode\n", name.c_str());
        return 0;
    }
    if (len < 0 || (len > 0 && !buffer)) return 0;
    int pos = (int)(cursor - bufferStart);
    // Ensures that position, length and terminator together still fit in an int.
    if (len > INT_MAX - 1 - pos) return 0;
    // d is how many bytes are lacking, with one added for the terminator, which fileLength does
    // not count.
    long long d = (long long)pos + len + 1 - allocatedSize;
    if (d > 0) {
        if (maximumSize != 0) {
            LogPrintf("xoFile_Memory::Write: exceeded maximum size %d\n", maximumSize);
            return 0;
        }
        // Grows by whole steps, always at least one. With nothing allocated and a step of 16384, a
        // write of 10 bytes lacks 11 and allocates 16384; lacking 20000 allocates 32768.
        long long want = (long long)allocatedSize + (long long)growthStep * (d / growthStep + 1);
        if (want > INT_MAX) return 0;
        int newSize = (int)want;
        char *grown = (char *)Mem_Alloc(newSize);
        if (!grown) return 0;
        // The old content must be copied before its buffer is freed, and a failed allocation has
        // already returned with the old buffer untouched.
        if (bufferStart && allocatedSize > 0) memcpy(grown, bufferStart, (size_t)allocatedSize);
        if (OwnsBuffer()) Mem_Free(bufferStart);
        bufferStart = grown;
        // The cursor pointed into the old buffer, so it is rebuilt from the position saved at the
        // top.
        cursor = grown + pos;
        allocatedSize = newSize;
    }
    if (len > 0) memcpy(cursor, buffer, (size_t)len);
    cursor += len;
    // Writing over earlier bytes after a seek back does not lengthen the file.
    int end = (int)(cursor - bufferStart);
    if (end > fileLength) fileLength = end;
    // The terminator belongs at the end of the file, not at the cursor, or overwriting earlier
    // bytes would cut the text short.
    bufferStart[fileLength] = '\0';
    return len;
}

// Offsets from the end count backwards, so 10 in a file of 100 bytes gives 90. A target outside
// the file returns -1 but still moves the cursor, to the start or the end, whichever is nearer.
int xoFile_Memory::Seek(long offset, fsOrigin_t origin) {
    long long target;
    switch (origin) {
    case SEEK_FROM_CURRENT: target = (long long)(cursor - bufferStart) + offset; break;
    case SEEK_FROM_END: target = (long long)fileLength - offset; break;
    case SEEK_FROM_START: target = offset; break;
    default: LogPrintf("xoFile_Memory::Seek: bad origin for %s\n", name.c_str()); return -1;
    }
    if (target < 0) {
        cursor = bufferStart;
        return -1;
    }
    if (target > fileLength) {
        cursor = bufferStart + fileLength;
        return -1;
    }
    cursor = bufferStart + target;
    return 0;
}

// --- over a bit message ----------------------------------------------------

xoFile_BitMsg::xoFile_BitMsg(xoBitMsg &msg) : name("*unknown*"), mode(1), message(&msg) {}

// The const is cast away only to share one pointer member; mode 0 keeps Write from changing the
// message.
xoFile_BitMsg::xoFile_BitMsg(const xoBitMsg &msg)
    : name("*unknown*"), mode(0), message(const_cast<xoBitMsg *>(&msg)) {}

// Does not look at the mode. A null buffer is passed on and makes the message skip the bytes, and
// fewer bytes than asked are returned near its end.
int xoFile_BitMsg::Read(void *buffer, int len) {
    if (len <= 0) return 0;
    return message->ReadData(buffer, len);
}

// Returns len whatever the message did with the bytes; whether they fitted is known only from the
// message's overflow state.
int xoFile_BitMsg::Write(const void *buffer, int len) {
    if (!mode || len <= 0) return 0;
    message->WriteData(buffer, len);
    return len;
}

int xoFile_BitMsg::Length() { return message->GetSize(); }

// Counts bytes, with a partly used byte counted as whole: after reading 11 bits the position is 2.
int xoFile_BitMsg::Tell() { return mode ? message->GetSize() : message->GetReadCount(); }

}  // namespace vesk
