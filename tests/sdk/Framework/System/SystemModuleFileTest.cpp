/*
 * Exercises the desktop file module on real temporary folders and small zip archives. A base path
 * is set first, which decides where files are read from and, through an environment variable,
 * where they may be written. Files are then loaded by relative name and each buffer goes back
 * through FreeFile. The fixture keeps the global module and restores it, so a test may replace it
 * freely.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "System/SystemModuleFile.h"
#include "System/SystemModuleFileDesktop.h"
#include "Target/desktop/DesktopFolders.h"
#include "kit/ScopedEnv.h"
#include "kit/TempDir.h"
#include "sdk/Framework/xo/ZipMaker.h"

namespace {

// ASSERT_TRUE only leaves this helper: the calling test is marked as failed but runs on.
void WriteZip(const std::string &path, const std::vector<zipmaker::Entry> &entries) {
    ASSERT_TRUE(zipmaker::Write(path, entries)) << path;
}

class SystemModuleFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Points the documents folder into a temporary folder, so the tests do not write to the
        // user's own one.
        env.Set("TOLVANE_DOCUMENTS", (docs.Path() + "/tolvane").c_str());
        mSaved = gFile;
    }
    void TearDown() override {
        gFile = mSaved;
    }

    testkit::ScopedEnv env;
    testkit::TempDir data;
    testkit::TempDir docs;

private:
    boost::shared_ptr<SystemModuleFile> mSaved;
};

}  // namespace

TEST_F(SystemModuleFileTest, CreateFillsTheGlobalWithEmptyPaths) {
    gFile.reset();
    EXPECT_TRUE(SystemModuleFile::Create());
    ASSERT_TRUE(gFile);
    EXPECT_EQ(gFile->GetBasePath(), "");
    EXPECT_EQ(gFile->GetBaseWritePath(), "");
    gFile->Tick();
}

TEST_F(SystemModuleFileTest, PathsAfterSetBasePath) {
    SystemModuleFileDesktop files;
    std::string base = data.Path() + "/";
    testing::internal::CaptureStdout();
    files.SetBasePath(base);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(files.GetBasePath(), base);
    // The variable was set without a slash at the end; the module adds it, so a file name can be
    // appended directly.
    EXPECT_EQ(files.GetBaseWritePath(), docs.Path() + "/tolvane/");
}

// A documents folder that cannot be made leaves nowhere to save: never the
// content folder. Said once, on standard error, however often it is asked for.
TEST_F(SystemModuleFileTest, WithoutADocumentsFolderNothingIsSavedAndThatIsSaidOnce) {
    SystemModuleFileDesktop files;
    const std::string base = data.Path() + "/";
    // Two ways to be blocked: the wanted folder is itself an ordinary file, or its parent is. Each
    // round looks for its own message, so a new folder must be reported even after the earlier one
    // was.
    for (const char *blocked : {"/blocker", "/blocker/docs"}) {
        SCOPED_TRACE(blocked);
        data.Write("blocker", "x");
        env.Set("TOLVANE_DOCUMENTS", (data.Path() + blocked).c_str());
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        files.SetBasePath(base);
        files.SetBasePath(base);
        EXPECT_EQ(DesktopDocumentsFolder(), "");  // as the settings ask for it
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(files.GetBasePath(), base);
        EXPECT_EQ(files.GetBaseWritePath(), "");
        EXPECT_EQ(out, "");
        const std::string line = "ERROR: cannot create the documents folder '" + data.Path() + blocked + "' (";
        const size_t at = err.find(line);
        // Has to stop the test here: npos + 1 wraps to 0, and the second search would then start
        // from the beginning.
        ASSERT_NE(at, std::string::npos) << err;
        EXPECT_EQ(err.find(line, at + 1), std::string::npos) << "said more than once:\n" << err;
        EXPECT_NE(err.find("progress and settings will not be kept"), std::string::npos) << err;
    }
}

TEST_F(SystemModuleFileTest, LoadsWholeFilesLooseFirstThenFromArchives) {
    data.Write("ten.bin", "0123456789");
    data.Write("both.txt", "loose");
    data.Write("empty.txt", "");
    // The name both.txt exists loose and zipped with different texts, so the text that comes back
    // tells which one was used.
    WriteZip(data.File("content.pkz"), {{"both.txt", "zipped"}, {"scripts/only.lua", "return 1"}});
    SystemModuleFileDesktop files;
    testing::internal::CaptureStdout();
    files.SetBasePath(data.Path() + "/");

    int size = 0;
    char *ten = static_cast<char *>(files.LoadFile("ten.bin", &size));
    ASSERT_NE(ten, nullptr);
    EXPECT_EQ(size, 10);
    EXPECT_EQ(std::string(ten, 10), "0123456789");
    // The buffer holds one byte more than the reported size, a zero, so text files can be used as
    // C strings without copying.
    EXPECT_EQ(ten[10], 0);
    files.FreeFile(ten);

    // The size pointer is optional.
    char *both = static_cast<char *>(files.LoadFile("both.txt", nullptr));
    ASSERT_NE(both, nullptr);
    EXPECT_STREQ(both, "loose");
    files.FreeFile(both);

    char *only = static_cast<char *>(files.LoadFile("scripts/only.lua", &size));
    ASSERT_NE(only, nullptr);
    EXPECT_EQ(size, 8);
    EXPECT_STREQ(only, "return 1");
    files.FreeFile(only);

    char *empty = static_cast<char *>(files.LoadFile("empty.txt", &size));
    // An empty file is a real buffer with size 0 and its closing zero; a missing file is null with
    // size -1. Callers can therefore tell the two apart.
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(empty[0], 0);
    files.FreeFile(empty);

    size = 0;
    EXPECT_EQ(files.LoadFile("missing.txt", &size), nullptr);
    EXPECT_EQ(size, -1);
    // Nothing outside the base folder.
    data.Write("inner/x.txt", "x");
    // Goes up and back into the same folder: for a base of /tmp/abc/ the name is ../abc/ten.bin.
    // The file does exist there, so it is the path that is refused, not an absent file.
    EXPECT_EQ(files.LoadFile("../" + data.Path().substr(data.Path().rfind('/') + 1) + "/ten.bin", &size), nullptr);
    EXPECT_EQ(size, -1);
    testing::internal::GetCapturedStdout();
}

TEST_F(SystemModuleFileTest, ANewBasePathReplacesTheOldOne) {
    testkit::TempDir other;
    data.Write("first_only.txt", "1");
    WriteZip(data.File("old.pkz"), {{"old_archive_only.txt", "2"}});
    other.Write("second_only.txt", "3");
    SystemModuleFileDesktop files;
    testing::internal::CaptureStdout();
    files.SetBasePath(data.Path() + "/");
    int size = 0;
    void *b = files.LoadFile("old_archive_only.txt", &size);
    EXPECT_NE(b, nullptr);
    files.FreeFile(b);
    files.SetBasePath(other.Path() + "/");
    // Both the loose file and the archive of the first folder must be gone, or old content would
    // show through under the new base.
    EXPECT_EQ(files.LoadFile("first_only.txt", &size), nullptr);
    EXPECT_EQ(files.LoadFile("old_archive_only.txt", &size), nullptr);
    b = files.LoadFile("second_only.txt", &size);
    EXPECT_NE(b, nullptr);
    files.FreeFile(b);
    testing::internal::GetCapturedStdout();
}
