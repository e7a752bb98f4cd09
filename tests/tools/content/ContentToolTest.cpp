/*
 * Runs the content builder as a separate program and checks what a build script relies on: the
 * exit status, the exact text printed and the files left behind. RunTool hands back the status and
 * the joined output. The tests expect status 0 for success, 1 for a bad source and 2 for a call
 * without arguments.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "kit/TempDir.h"

namespace {

// Runs the builder program; its exit status and what it printed.
int RunTool(const std::string &args, std::string &output) {
    // The shell splits args at spaces, so paths in it must have none. popen carries standard
    // output only; 2>&1 adds the errors.
    const std::string command = std::string(TOLVANE_CONTENT_TOOL) + " " + args + " 2>&1";
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    char buffer[512];
    output.clear();
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    const int status = pclose(pipe);
    // A tool killed by a signal gives -1, which no test expects.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool Exists(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

}  // namespace

TEST(ContentTool, ABadSourceStopsWithFileLineAndReason) {
    testkit::TempDir dir;
    const std::string source = dir.Write("room.level", "piece box 1 1 1\nrail 3\npoint 0 0 0\npoint 0 0 nine\n");
    std::string output;
    EXPECT_EQ(RunTool(source + " " + dir.Path(), output), 1);
    EXPECT_EQ(output, source + ":4: error: bad number 'nine' for z\n");
    EXPECT_FALSE(Exists(dir.File("room.map")));
}

TEST(ContentTool, AGoodSourceWritesItsFilesAndItsDependencies) {
    testkit::TempDir dir;
    dir.Write("m/tri.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    const std::string source = dir.Write("m/thing.fig", "part a obj tri.obj\nanim idle frames 1\n");
    std::string output;
    ASSERT_EQ(RunTool(source + " " + dir.Path() + " --depfile " + dir.File("thing.d"), output), 0) << output;
    EXPECT_EQ(output, "");
    EXPECT_TRUE(Exists(dir.File("thing.mdl")));
    EXPECT_TRUE(Exists(dir.File("thing_idle.anm")));
    // Only the first output is the rule's target; the source and the mesh it names follow.
    EXPECT_EQ(testkit::ReadWholeFile(dir.File("thing.d")),
              dir.File("thing.mdl") + ": \\\n  " + source + " \\\n  " + dir.File("m/tri.obj") + "\n");
    ASSERT_EQ(RunTool("--outputs " + source, output), 0);
    EXPECT_EQ(output, "thing.mdl\nthing_idle.anm\n");
    EXPECT_EQ(RunTool("", output), 2);
    EXPECT_NE(output.find("usage:"), std::string::npos);
}
