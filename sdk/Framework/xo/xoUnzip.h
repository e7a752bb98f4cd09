#pragma once
// Additions beside the unzip library that let one archive serve any number
// of readers at once and return to an entry by its central-directory place.
#include <minizip/unzip.h>
#include <zlib.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace vesk {

// Opens the archive at path, a regular file only (never a FIFO or device).
unzFile unzOpenRegular(const char *path);

// Opens the archive at path again and places the new, independent handle on
// the entry current in handle (the first entry when handle is null), with no
// entry open. Null on failure.
unzFile unzReOpen(const char *path, unzFile handle);

// Stores the central-directory offset of the current entry's header; 0, or
// UNZ_PARAMERROR for a null handle.
int unzGetCurrentFileInfoPosition(unzFile handle, unsigned long *pos);

// Makes the entry whose header lies at pos current; the entry is valid only
// when its record could be read. 0, or UNZ_PARAMERROR for a null handle.
int unzSetCurrentFileInfoPosition(unzFile handle, unsigned long pos);

// Where an entry's data lies and what it holds, as found at mount.
struct ZipEntryPlace {
    unsigned long long dataStart = 0;       // first byte past the local header
    unsigned long long compressedSize = 0;
    unsigned long size = 0;                 // uncompressed
    unsigned long crc = 0;
    int method = 0;                         // 0 stored, Z_DEFLATED
};

// An archive file open for reading, closed when its last holder lets go.
typedef std::shared_ptr<FILE> ArchiveFile;
// The archive at path, a regular file only; null when it cannot be opened.
ArchiveFile OpenArchiveFile(const char *path);

// Reads one entry straight from the archive file at the place found at
// mount: the data is inflated (or copied) into the caller's buffer as it is
// read, with one CRC over the bytes given out. No directory is read again.
class ZipEntryReader {
public:
    ZipEntryReader();
    ~ZipEntryReader();
    ZipEntryReader(const ZipEntryReader &) = delete;
    ZipEntryReader &operator=(const ZipEntryReader &) = delete;

    // Opens the archive file (a regular file only); false when it cannot be opened.
    bool Open(const char *path, const ZipEntryPlace &place);
    // The same on an archive already open, which the reader shares: its reads
    // never move the file's position, so any number of readers can share it.
    bool Open(const ArchiveFile &archive, const ZipEntryPlace &place);
    // Up to len bytes, never past the stored size: fewer when the data ends
    // early, -1 when it is damaged.
    int Read(void *buffer, unsigned long len);
    // Back to the entry's first byte; false when that cannot be done.
    bool Rewind();
    unsigned long Tell() const { return produced; }
    // False when the entry was read to its stored size and its bytes do not
    // match the stored CRC; true otherwise.
    bool Check() const;

private:
    bool Fill();

    ArchiveFile file;
    ZipEntryPlace place;
    z_stream stream;
    bool streamReady;
    bool failed;
    unsigned long long consumed;  // compressed bytes taken from the file
    unsigned long produced;       // bytes given out
    unsigned long crc;
    // Not cleared: pread fills what is used.
    std::unique_ptr<unsigned char[]> input;
    size_t inputSize = 0;
};

}  // namespace vesk
