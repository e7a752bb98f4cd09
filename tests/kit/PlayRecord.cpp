/*
 * Carries what a play made from the process that played to one that checks it, through a text file
 * named for the test. BeginPlayRecord empties the engine's record when a new test starts playing,
 * KeepPlayRecord writes it out, and ReadPlayRecord loads it back unless it is missing or out of
 * date.
 */
#include "kit/PlayRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Engine/MadeRecord.h"

namespace fs = std::filesystem;

namespace testkit {

namespace {

std::string RunningTest() {
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    return info ? std::string(info->test_suite_name()) + "." + info->name() : std::string();
}

// The record's file, or empty when no folder is named. The test's name
// keeps its parameters, its slashes made dots.
std::string RecordPath(std::string test) {
    const char *folder = getenv("TOLVANE_PLAY_RECORDS");
    if (!folder || !*folder || test.empty()) return std::string();
    // A slash left in would be taken for a folder: "Rides/Play.Ends/3" becomes
    // "Rides.Play.Ends.3.txt".
    std::replace(test.begin(), test.end(), '/', '.');
    return (fs::path(folder) / (test + ".txt")).string();
}

// The test whose plays the record holds now.
std::string &RecordedTest() {
    static std::string test;
    return test;
}

}  // namespace

void BeginPlayRecord() {
    // A second play in the same test returns here, so its makings add to those of the first.
    if (RecordedTest() == RunningTest()) return;
    RecordedTest() = RunningTest();
    MadeRecord::Forget();
}

// One line a name: the kind, a tab, the name.
void KeepPlayRecord() {
    // Goes by the name BeginPlayRecord set, so without an earlier call to it the path is empty and
    // nothing is kept.
    const std::string path = RecordPath(RecordedTest());
    if (path.empty()) return;
    std::error_code error;
    fs::create_directories(fs::path(path).parent_path(), error);
    // Written aside and moved in whole: a reader never sees half a record.
    const std::string written = path + ".new";
    {
        // The inner scope closes the file before the rename moves it.
        std::ofstream out(written, std::ios::binary | std::ios::trunc);
        for (const auto &kind : MadeRecord::Made())
            for (const std::string &name : kind.second) out << kind.first << '\t' << name << '\n';
        EXPECT_TRUE(out.good()) << "could not write " << written;
    }
    fs::rename(written, path, error);
    EXPECT_FALSE(error) << "could not keep " << path << ": " << error.message();
}

bool ReadPlayRecord(const std::string &test, MadeInPlay &made, std::string &why) {
    made.clear();
    const std::string path = RecordPath(test);
    std::error_code error;
    // Reading the time also tells whether the record exists: a missing file sets error.
    const fs::file_time_type kept = path.empty() ? fs::file_time_type() : fs::last_write_time(path, error);
    if (path.empty() || error) {
        why = "no record of " + test + (path.empty() ? " (TOLVANE_PLAY_RECORDS names no folder)" : " in " + path);
        return false;
    }
    std::string newer;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    // Where the link to the running program cannot be read, this comparison is skipped.
    if (!error && fs::last_write_time(program, error) > kept) newer = program.string();
    if (const char *data = getenv("TOLVANE_DATA")) {
        // Looks at the files directly in the folder, not in its subfolders. The name reported is
        // the last one found newer than the record, not necessarily the newest.
        for (const auto &entry : fs::directory_iterator(data, error))
            if (entry.is_regular_file(error) && entry.last_write_time(error) > kept) newer = entry.path().string();
    }
    if (!newer.empty()) {
        why = "the record of " + test + " is older than " + newer + ": play it again";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        const size_t tab = line.find('\t');
        // Splits at the first tab, so a name may hold tabs itself; a line without one is skipped.
        if (tab != std::string::npos) made[line.substr(0, tab)].insert(line.substr(tab + 1));
    }
    return true;
}

}  // namespace testkit
