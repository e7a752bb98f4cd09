// A writer killed with SIGKILL at random moments, over and over, must leave
// each save file whole every time: the one before the interrupted write or
// the one after it, never a mix or a stub.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <random>
#include <thread>

#include "code/game/save/CheckpointSavegame.h"
#include "code/game/save/LevelRecords.h"
#include "code/game/save/Settings.h"
#include "code/game/save/SavesKit.h"

namespace {

const int kWritesPerChild = 100;
const int kKills = 100;

// Every field derives from k, so a record mixed from two writes shows.
CheckpointSaveData RecordFor(uint32_t k) {
    CheckpointSaveData d;
    d.mapName = "level" + std::to_string(k);
    d.skyName = std::string(1 + k % 100, 's');
    d.difficulty = k % 2 ? "veteran" : "cadet";
    d.stats.shotsFired = k;
    d.stats.shotsHit = k * 3;
    d.stats.elapsedTicks = uint64_t(k) * 1000003;
    d.gameTimeSeconds = float(k) * 0.5f;
    d.checkpointNumber = float(k % 7);
    d.inventory.weaponName = "weapon" + std::to_string(k);
    d.inventory.health = int32_t(k);
    std::vector<uint64_t> names;
    for (uint32_t i = 0; i < k % 257; ++i) names.push_back(uint64_t(k) << 32 | i);
    d.SetExpiredObjects(names);
    return d;
}

void WriteSettingsFor(uint32_t k) {
    Properties result;
    result.Set("difficulty", "trooper");
    result.Set("score", (unsigned int)(k + 1));
    result.Set("partime", "T" + std::to_string(k));
    result.Set("secrets", "S" + std::to_string(k));
    result.Set("rank", "R" + std::to_string(k));
    SaveLevelStats("level3", result);
    SetSensitivity(SensitivityLevel(k % 3));
}

[[noreturn]] void RunWriter(uint32_t first, const std::string &settings) {
    // As a new run of the game would, start from the settings on disk.
    UserDefaults::Standard().Open(settings);
    for (uint32_t k = first; k < first + kWritesPerChild; ++k) {
        CheckpointSaveData d = RecordFor(k);
        if (!WriteCheckpointToDisk(d)) _exit(2);
        WriteSettingsFor(k);
    }
    _exit(0);
}

class SaveCrashTest : public savetest::SavesTest {
protected:
    // A process killed keeps what it handed the kernel, so a memory-backed
    // folder shows the same files; without waits on the disk the kills land
    // in the writes themselves rather than mostly in the flushes.
    void SetUp() override {
        savetest::SavesTest::SetUp();
        if (access("/dev/shm", W_OK) == 0) {
            env.Set("TMPDIR", "/dev/shm");
            memoryDocs.reset(new testkit::TempDir);
            UseDocuments(memoryDocs->Path());
        }
    }
    void TearDown() override {
        savetest::SavesTest::TearDown();
        memoryDocs.reset();
    }

    // The checkpoint on disk is whole and not older than the last one seen.
    void CheckCheckpoint(int64_t &last) {
        const std::string bytes = testkit::ReadWholeFile(CheckpointPath());
        if (last < 0 && bytes.empty() && access(CheckpointPath().c_str(), F_OK) != 0) return;  // none yet
        ASSERT_EQ(bytes.size(), kCheckpointRecordSize);
        CheckpointRecordBytes read;
        std::copy(bytes.begin(), bytes.end(), read.begin());
        CheckpointSaveData d;
        DecodeCheckpointRecord(read, d);
        CheckpointRecordBytes expected;
        EncodeCheckpointRecord(RecordFor(d.stats.shotsFired), expected);
        ASSERT_EQ(read, expected) << "a mixed record for " << d.stats.shotsFired;
        ASSERT_GE(int64_t(d.stats.shotsFired), last);
        last = d.stats.shotsFired;
    }

    // The settings file parses and its record is one write's.
    void CheckSettings(int64_t &last) {
        if (access(SettingsPath().c_str(), F_OK) != 0) {
            ASSERT_LT(last, 0);
            return;
        }
        UserDefaultValue::Dictionary values;
        ASSERT_TRUE(UserDefaults::Parse(testkit::ReadWholeFile(SettingsPath()), values));
        const UserDefaultValue::Dictionary record = values["LevelStatsForlevel3"].AsDictionary();
        const auto score = record.find("highscore");
        ASSERT_NE(score, record.end());
        const int64_t k = int64_t(score->second.AsNumber()) - 1;
        ASSERT_EQ(record.at("rank").AsString(), "R" + std::to_string(k));
        ASSERT_EQ(record.at("partime").AsString(), "T" + std::to_string(k));
        // Written after the record, so it may be this write's or an older one.
        const int sensitivity = int(values["sensitivity"].AsNumber(-1));
        ASSERT_TRUE(sensitivity >= 0 && sensitivity <= 2) << sensitivity;
        ASSERT_GE(k, last);
        last = k;
    }

    std::unique_ptr<testkit::TempDir> memoryDocs;

    pid_t StartWriter(uint32_t first) {
        fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) RunWriter(first, SettingsPath());
        return pid;
    }
};

TEST_F(SaveCrashTest, AKilledWriterLeavesEachFileWhole) {
    // One undisturbed run gives the span over which kills are spread.
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = StartWriter(0);
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    int64_t lastCheckpoint = -1, lastSettings = -1;
    CheckCheckpoint(lastCheckpoint);
    CheckSettings(lastSettings);
    ASSERT_EQ(lastCheckpoint, kWritesPerChild - 1);
    ASSERT_EQ(lastSettings, kWritesPerChild - 1);

    std::mt19937 random(27);
    // Within the first half of a run, so nearly every kill finds the writer at work.
    std::uniform_int_distribution<int64_t> moment(0, span.count() / 2);
    int killedMidRun = 0;
    for (int round = 0; round < kKills; ++round) {
        SCOPED_TRACE(round);
        // Each writer goes on from what the last one left, so "newer" is visible.
        pid = StartWriter(uint32_t(lastCheckpoint + 1));
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        kill(pid, SIGKILL);
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        if (WIFSIGNALED(status)) ++killedMidRun;
        else ASSERT_EQ(WEXITSTATUS(status), 0);
        CheckCheckpoint(lastCheckpoint);
        CheckSettings(lastSettings);
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(killedMidRun, 0);
    RecordProperty("killed_mid_run", killedMidRun);
    printf("%d of %d writers killed mid-run; every file was whole\n", killedMidRun, kKills);
}

}  // namespace
