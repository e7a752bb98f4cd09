/*
 * Writes a small archive with minizip into a temporary folder, then reads it back in three ways:
 * entry by entry, by a remembered offset, and through a second handle. The entries map holds the
 * expected contents throughout, and the first pass collects the offsets that the later jumps rely
 * on.
 */
#include <gtest/gtest.h>

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <zlib.h>

#include <map>
#include <string>

#include "kit/TempDir.h"

namespace {

// Method 0 stores the bytes as they are, with level 0; Z_DEFLATED compresses at the best level.
// The assertions end only this helper, not the test that calls it.
void AddEntry(zipFile zf, const std::string &name, const std::string &data, int method) {
    zip_fileinfo info = {};
    ASSERT_EQ(zipOpenNewFileInZip(zf, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                                  method == Z_DEFLATED ? Z_BEST_COMPRESSION : 0),
              ZIP_OK);
    ASSERT_EQ(zipWriteInFileInZip(zf, data.data(), unsigned(data.size())), ZIP_OK);
    ASSERT_EQ(zipCloseFileInZip(zf), ZIP_OK);
}

// Reads the handle's current entry, so the caller must have positioned uf first; size is the
// uncompressed length.
std::string ReadCurrent(unzFile uf, uLong size) {
    std::string out(size, '\0');
    EXPECT_EQ(unzOpenCurrentFile(uf), UNZ_OK);
    int n = unzReadCurrentFile(uf, out.data(), unsigned(size));
    // The CRC is compared at close only when the whole entry has been read, so this full count is
    // what gives the next check its force.
    EXPECT_EQ(n, int(size));
    EXPECT_EQ(unzCloseCurrentFile(uf), UNZ_OK);  // also checks the CRC
    return out;
}

}  // namespace

TEST(MinizipDependency, StoredAndDeflatedEntriesReadBackAndAreFoundAgainByOffset) {
    testkit::TempDir dir;
    std::string path = dir.File("test.pkz");
    std::map<std::string, std::string> entries = {
        {"stored.txt", "plain stored bytes"},
        {"maps/Level1.map", std::string(5000, 'x') + "tail"},
        {"Scripts/Startup.lua", "StartModule = \"TolvaneGame\"\n"},
    };
    zipFile zf = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zf, nullptr);
    for (auto &e : entries) AddEntry(zf, e.first, e.second, e.first == "stored.txt" ? 0 : Z_DEFLATED);
    // Closing writes the central directory, without which unzOpen could not find the entries.
    ASSERT_EQ(zipClose(zf, nullptr), ZIP_OK);

    unzFile uf = unzOpen(path.c_str());
    ASSERT_NE(uf, nullptr);
    unz_global_info gi;
    ASSERT_EQ(unzGetGlobalInfo(uf, &gi), UNZ_OK);
    EXPECT_EQ(gi.number_entry, entries.size());

    std::map<std::string, uLong> offsets;
    int seen = 0;
    for (int rc = unzGoToFirstFile(uf); rc == UNZ_OK; rc = unzGoToNextFile(uf)) {
        char name[256];
        unz_file_info fi;
        ASSERT_EQ(unzGetCurrentFileInfo(uf, &fi, name, sizeof(name), nullptr, 0, nullptr, 0), UNZ_OK);
        ASSERT_TRUE(entries.count(name)) << name;
        EXPECT_EQ(fi.compression_method, std::string(name) == "stored.txt" ? 0u : unsigned(Z_DEFLATED));
        EXPECT_EQ(ReadCurrent(uf, fi.uncompressed_size), entries[name]);
        // Reading the entry leaves it current, so this is still the offset of name and the loop
        // can step on from it.
        offsets[name] = unzGetOffset(uf);
        ++seen;
    }
    EXPECT_EQ(seen, 3);

    // Return to an entry by its remembered place in the central directory.
    ASSERT_EQ(unzSetOffset(uf, offsets["maps/Level1.map"]), UNZ_OK);
    char name[256];
    unz_file_info fi;
    ASSERT_EQ(unzGetCurrentFileInfo(uf, &fi, name, sizeof(name), nullptr, 0, nullptr, 0), UNZ_OK);
    EXPECT_STREQ(name, "maps/Level1.map");
    EXPECT_EQ(ReadCurrent(uf, fi.uncompressed_size), entries["maps/Level1.map"]);

    // A second open of the same archive reads independently.
    unzFile second = unzOpen(path.c_str());
    ASSERT_NE(second, nullptr);
    // An offset is a position in the archive, not in a handle, so one taken through uf works here
    // as well.
    ASSERT_EQ(unzSetOffset(second, offsets["stored.txt"]), UNZ_OK);
    ASSERT_EQ(unzGetCurrentFileInfo(second, &fi, name, sizeof(name), nullptr, 0, nullptr, 0), UNZ_OK);
    EXPECT_EQ(ReadCurrent(second, fi.uncompressed_size), "plain stored bytes");
    unzClose(second);
    unzClose(uf);
}
