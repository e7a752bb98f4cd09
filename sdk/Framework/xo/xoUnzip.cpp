#include "xo/xoUnzip.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "xo/xoFileSystemLocal.h"

namespace vesk {

namespace {

// The unzip library's own stream functions, but opening regular files only.
voidpf ZCALLBACK OpenRegular(voidpf, const void *filename, int mode) {
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
    return Sys_OpenRegularFile((const char *)filename, "rb");
}

}  // namespace

unzFile unzOpenRegular(const char *path) {
    if (!path) return nullptr;
    zlib_filefunc64_def functions;
    fill_fopen64_filefunc(&functions);
    functions.zopen64_file = OpenRegular;
    return unzOpen2_64(path, &functions);
}

// The installed unzip library keeps its state private, so a second reader is
// a fresh open of the same file, moved to the same entry by its offset.
unzFile unzReOpen(const char *path, unzFile handle) {
    if (!path) return nullptr;
    unzFile second = unzOpenRegular(path);
    if (!second || !handle) return second;
    uLong pos = unzGetOffset(handle);
    if (pos != 0) unzSetOffset(second, pos);
    return second;
}

int unzGetCurrentFileInfoPosition(unzFile handle, unsigned long *pos) {
    if (!handle) return UNZ_PARAMERROR;
    if (pos) *pos = unzGetOffset(handle);
    return UNZ_OK;
}

int unzSetCurrentFileInfoPosition(unzFile handle, unsigned long pos) {
    if (!handle) return UNZ_PARAMERROR;
    unzSetOffset(handle, pos);  // marks the entry invalid when the record is unreadable
    return UNZ_OK;
}

// --- one entry read straight from the file --------------------------------

namespace {
// Compressed bytes read from the file at a time: small enough to stay in
// the cache and to come from the heap rather than fresh pages.
const unsigned long kInputChunk = 64 * 1024;
}  // namespace

ArchiveFile OpenArchiveFile(const char *path) {
    if (!path) return ArchiveFile();
    FILE *opened = Sys_OpenRegularFile(path, "rb");
    if (!opened) return ArchiveFile();
    return ArchiveFile(opened, fclose);
}

ZipEntryReader::ZipEntryReader() : streamReady(false), failed(false), consumed(0), produced(0), crc(0) {
    memset(&stream, 0, sizeof(stream));
}

ZipEntryReader::~ZipEntryReader() {
    if (streamReady) inflateEnd(&stream);
}

bool ZipEntryReader::Open(const char *path, const ZipEntryPlace &where) {
    if (!path || file) return false;
    return Open(OpenArchiveFile(path), where);
}

bool ZipEntryReader::Open(const ArchiveFile &archive, const ZipEntryPlace &where) {
    if (!archive || file) return false;
    file = archive;
    place = where;
    if (place.method == Z_DEFLATED) {
        // Raw deflate: the entry has no zlib header of its own.
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
            file.reset();
            return false;
        }
        streamReady = true;
        inputSize = place.compressedSize < kInputChunk ? size_t(place.compressedSize) + 1 : kInputChunk;
        input.reset(new unsigned char[inputSize]);
    }
    return true;
}

// Takes the next compressed chunk; false when none is left or the file fails.
bool ZipEntryReader::Fill() {
    const unsigned long long left = place.compressedSize - consumed;
    if (left == 0) return false;
    const size_t want = left < inputSize ? size_t(left) : inputSize;
    const ssize_t got = pread(fileno(file.get()), input.get(), want, off_t(place.dataStart + consumed));
    if (got <= 0) return false;
    consumed += (unsigned long long)got;
    stream.next_in = input.get();
    stream.avail_in = uInt(got);
    return true;
}

int ZipEntryReader::Read(void *buffer, unsigned long len) {
    if (!file || failed || !buffer) return -1;
    const unsigned long left = place.size - produced;
    if (len > left) len = left;
    if (len > 0x40000000ul) len = 0x40000000ul;
    if (len == 0) return 0;
    unsigned long done = 0;
    if (place.method != Z_DEFLATED) {
        while (done < len) {
            const ssize_t got = pread(fileno(file.get()), (char *)buffer + done, len - done,
                                      off_t(place.dataStart + produced + done));
            if (got <= 0) break;
            done += (unsigned long)got;
        }
    } else {
        stream.next_out = (Bytef *)buffer;
        stream.avail_out = uInt(len);
        while (stream.avail_out > 0) {
            if (stream.avail_in == 0 && !Fill()) break;  // the data ended early
            const int rc = inflate(&stream, Z_SYNC_FLUSH);
            if (rc == Z_STREAM_END) break;
            if (rc == Z_BUF_ERROR && stream.avail_in == 0) continue;
            if (rc != Z_OK) {
                failed = true;
                return -1;
            }
        }
        done = len - stream.avail_out;
    }
    crc = crc32(crc, (const Bytef *)buffer, uInt(done));
    produced += done;
    return int(done);
}

bool ZipEntryReader::Rewind() {
    if (!file) return false;
    if (streamReady && inflateReset(&stream) != Z_OK) return false;
    stream.avail_in = 0;
    failed = false;
    consumed = 0;
    produced = 0;
    crc = 0;
    return true;
}

bool ZipEntryReader::Check() const { return produced < place.size || crc == place.crc; }

}  // namespace vesk
