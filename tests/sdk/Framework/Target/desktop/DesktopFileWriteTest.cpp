#include "Target/desktop/DesktopFileWrite.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <thread>
#include <vector>

#include "kit/TempDir.h"

namespace {

std::vector<std::string> Names(const std::string &folder) {
    std::vector<std::string> out;
    DIR *d = opendir(folder.c_str());
    if (!d) return out;
    while (dirent *e = readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") out.push_back(name);
    }
    closedir(d);
    return out;
}

// Two copies of the game saving the same file at once: every write lands
// whole, none fails for want of its temporary file, and none is left over.
TEST(DesktopFileWriteTest, TwoWritersOfOneFileNeverLoseAWrite) {
    testkit::TempDir dir;
    const std::string path = dir.File("checkpoint");
    const std::string contents[2] = {std::string(4096, 'a'), std::string(8192, 'b')};
    int failures[2] = {0, 0};
    std::string reasons[2];
    std::vector<std::thread> writers;
    for (int w = 0; w < 2; ++w) {
        writers.emplace_back([&, w] {
            for (int i = 0; i < 200; ++i) {
                std::string reason;
                if (!WriteFileAtomically(path, contents[w].data(), contents[w].size(), &reason)) {
                    ++failures[w];
                    reasons[w] = reason;
                }
            }
        });
    }
    for (std::thread &t : writers) t.join();
    EXPECT_EQ(failures[0], 0) << reasons[0];
    EXPECT_EQ(failures[1], 0) << reasons[1];
    const std::string last = testkit::ReadWholeFile(path);
    EXPECT_TRUE(last == contents[0] || last == contents[1]) << last.size() << " bytes";
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"checkpoint"});
}

TEST(DesktopFileWriteTest, AnotherWritersTemporaryFileIsLeftAlone) {
    testkit::TempDir dir;
    const std::string path = dir.File("results");
    // Another copy's half-written file under the old fixed name, and one
    // that is not a file at all: neither is touched nor in the way.
    dir.Write("results.tmp", "half of another copy's write");
    ASSERT_EQ(mkfifo(dir.File("results.tmpfifo").c_str(), 0644), 0);
    ASSERT_TRUE(WriteFileAtomically(path, "new", 3));
    EXPECT_EQ(testkit::ReadWholeFile(path), "new");
    EXPECT_EQ(testkit::ReadWholeFile(dir.File("results.tmp")), "half of another copy's write");
    EXPECT_EQ(Names(dir.Path()).size(), 3u);
}

}  // namespace
