/*
 * Checks how LoadedFile owns a buffer read through the global file module. It must tell an empty
 * file from a missing one, give the buffer back exactly once, and give it to the module that read
 * it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "System/SystemModuleFile.h"
#include "kit/MemoryFiles.h"

TEST(LoadedFile, FoundEmptyMissingAndNoModule) {
    {
        testkit::MemoryFiles files;
        files.Add("a.txt", "abc");
        files.Add("empty.txt", "");
        LoadedFile a("a.txt");
        EXPECT_TRUE(a.Found());
        EXPECT_EQ(a.Size(), 3u);
        EXPECT_STREQ(a.Text(), "abc");
        EXPECT_EQ(std::memcmp(a.Data(), "abc", 3), 0);
        LoadedFile empty("empty.txt");
        EXPECT_TRUE(empty.Found());
        EXPECT_EQ(empty.Size(), 0u);
        EXPECT_STREQ(empty.Text(), "");
        // A missing file still gives a usable empty text, so callers may read Text() unchecked;
        // only Found() and the null Data() tell it from an empty file.
        LoadedFile missing("missing.txt");
        EXPECT_FALSE(missing.Found());
        EXPECT_EQ(missing.Size(), 0u);
        EXPECT_STREQ(missing.Text(), "");
        EXPECT_EQ(missing.Data(), nullptr);
        // Released early, and once only.
        a.Release();
        EXPECT_FALSE(a.Found());
        a.Release();
        EXPECT_EQ(files.Frees(), 1);
        EXPECT_EQ(files.NullFrees(), 0) << "nothing found, nothing handed back";
    }
    // With no module installed, loading must simply find nothing. The old pointer is put back for
    // later tests.
    boost::shared_ptr<SystemModuleFile> saved = gFile;
    gFile.reset();
    LoadedFile none("a.txt");
    EXPECT_FALSE(none.Found());
    gFile = saved;
}

TEST(LoadedFile, TheModuleThatReadTheFileTakesItBack) {
    testkit::MemoryFiles first;
    first.Add("a.txt", "abc");
    LoadedFile a("a.txt");
    ASSERT_TRUE(a.Found());
    {
        // Another module installed meanwhile never sees the buffer.
        testkit::MemoryFiles second;
        // The global now belongs to the second module, so the file object has to remember the
        // first one itself.
        a.Release();
        EXPECT_EQ(second.Frees(), 0);
    }
    EXPECT_EQ(first.Frees(), 1);
}
