#pragma once
// Writes small zip archives for the file-system tests, fuzz seeds and benchmark.
#include <minizip/zip.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zipmaker {

struct Entry {
    std::string name;
    std::string data;
    bool deflate = true;
};

// Writes the entries to path; false when the zip library fails.
inline bool Write(const std::string &path, const std::vector<Entry> &entries, int level = Z_DEFAULT_COMPRESSION) {
    zipFile zf = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    if (!zf) return false;
    bool ok = true;
    for (const Entry &e : entries) {
        zip_fileinfo info = {};
        int method = e.deflate ? Z_DEFLATED : 0;
        ok = ok && zipOpenNewFileInZip(zf, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                                       e.deflate ? level : 0) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(zf, e.data.data(), unsigned(e.data.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(zf) == ZIP_OK;
    }
    return zipClose(zf, nullptr) == ZIP_OK && ok;
}

// Offsets of the records of an archive's bytes, for tests that damage them.
inline size_t FindSignature(const std::string &bytes, uint32_t signature, size_t from = 0) {
    for (size_t i = from; i + 4 <= bytes.size(); i++) {
        uint32_t v = uint32_t((unsigned char)bytes[i]) | uint32_t((unsigned char)bytes[i + 1]) << 8 |
                     uint32_t((unsigned char)bytes[i + 2]) << 16 | uint32_t((unsigned char)bytes[i + 3]) << 24;
        if (v == signature) return i;
    }
    return std::string::npos;
}
const uint32_t kLocalHeader = 0x04034b50;
const uint32_t kCentralHeader = 0x02014b50;
const uint32_t kEndOfCentral = 0x06054b50;

inline void Put32(std::string &bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) bytes[at + i] = char((v >> (8 * i)) & 0xff);
}
inline void Put16(std::string &bytes, size_t at, uint16_t v) {
    bytes[at] = char(v & 0xff);
    bytes[at + 1] = char(v >> 8);
}

}  // namespace zipmaker
