/*
 * Writes a small archive with three entries and checks that a position in its directory can be
 * saved, restored and used by a second reader. A handle opened from another one starts at the same
 * entry but then moves and reads independently.
 */
#include <gtest/gtest.h>

#include <string>

#include "kit/TempDir.h"
#include "sdk/Framework/xo/ZipMaker.h"
#include "xo/xoUnzip.h"

using namespace vesk;

namespace {
std::string CurrentName(unzFile uf) {
    char name[256];
    unz_file_info info;
    if (unzGetCurrentFileInfo(uf, &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK) return "<none>";
    return name;
}
// Reads up to n bytes of the current entry. The buffer is sized before the read and cut to the
// count delivered afterwards; a negative error code becomes an empty string.
std::string ReadCurrent(unzFile uf, int n) {
    std::string s(n, '\0');
    if (unzOpenCurrentFile(uf) != UNZ_OK) return "<unopened>";
    s.resize(std::max(0, unzReadCurrentFile(uf, &s[0], n)));
    unzCloseCurrentFile(uf);
    return s;
}
}  // namespace

TEST(xoUnzip, PositionsAndSecondReaders) {
    testkit::TempDir dir;
    std::string path = dir.File("a.pkz");
    ASSERT_TRUE(zipmaker::Write(path, {{"one", "first"}, {"two", "second"}, {"three", "third"}}));
    unzFile uf = unzOpen(path.c_str());
    ASSERT_NE(uf, nullptr);
    // These starting values make the comparison below fail if neither position is written.
    unsigned long first = 1, second = 0;
    EXPECT_EQ(unzGetCurrentFileInfoPosition(uf, &first), 0);
    ASSERT_EQ(unzGoToNextFile(uf), UNZ_OK);
    EXPECT_EQ(unzGetCurrentFileInfoPosition(uf, &second), 0);
    EXPECT_GT(second, first);
    EXPECT_EQ(unzGetCurrentFileInfoPosition(nullptr, &second), UNZ_PARAMERROR);
    EXPECT_EQ(unzSetCurrentFileInfoPosition(nullptr, second), UNZ_PARAMERROR);

    // A reader opened again sits on the same entry and reads on its own.
    unzFile reader = unzReOpen(path.c_str(), uf);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(CurrentName(reader), "two");
    EXPECT_EQ(ReadCurrent(reader, 6), "second");
    // The position was taken from uf, but it is valid here because both handles read the same
    // archive.
    EXPECT_EQ(unzSetCurrentFileInfoPosition(reader, first), 0);
    EXPECT_EQ(ReadCurrent(reader, 5), "first");
    EXPECT_EQ(CurrentName(uf), "two");  // the template did not move
    unzClose(reader);

    // A place that starts no record leaves no valid entry, still answering 0.
    EXPECT_EQ(unzSetCurrentFileInfoPosition(uf, second + 3), 0);
    EXPECT_EQ(ReadCurrent(uf, 5), "<unopened>");
    // A valid template does not help when the path itself cannot be opened.
    EXPECT_EQ(unzReOpen((path + ".missing").c_str(), uf), nullptr);
    unzClose(uf);
}
