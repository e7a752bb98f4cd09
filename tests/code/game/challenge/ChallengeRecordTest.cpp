#include "code/game/challenge/ChallengeRecord.h"

#include <gtest/gtest.h>
#include <luabind/luabind.hpp>
#include <sys/stat.h>

#include <fstream>

#include "Engine/LuaVM.h"
#include "Engine/Properties.h"
#include "Game/ScriptUtil.h"
#include "kit/DebugCapture.h"
#include "kit/FileSizeLimit.h"
#include "kit/LogCapture.h"
#include "kit/TempDir.h"

namespace {

using Challenge::ChallengeList;

class ChallengeRecordTest : public ::testing::Test {
protected:
    void SetUp() override { luabind::open(vm.GetState()); }

    // One record read from a script table.
    std::unique_ptr<Challenge::Challenge> FromScript(const std::string &table) {
        EXPECT_EQ(vm.RunString(("t = " + table).c_str()), 0);
        Properties bag;
        ScriptUtil::PropertiesFromTable(bag, luabind::globals(vm.GetState())["t"]);
        std::unique_ptr<Challenge::Challenge> c(new Challenge::Challenge);
        c->ReadTable(bag);
        return c;
    }
    ChallengeList Named(std::initializer_list<const char *> titles) {
        ChallengeList list;
        for (const char *title : titles) {
            list.emplace_back(new Challenge::Challenge);
            list.back()->title = title;
            list.back()->level = "level2";
            list.back()->difficulty = "trooper";
        }
        return list;
    }
    std::string ReadFile(const std::string &path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    LuaVM vm;
    testkit::TempDir docs;
};

TEST_F(ChallengeRecordTest, ATitleOnlyTableMakesAChallengeWithEveryDefaultAndSaysWhatIsMissing) {
    testkit::DebugCapture debug;
    std::unique_ptr<Challenge::Challenge> c = FromScript("{ title = 'Rush' }");
    EXPECT_EQ(c->GetTitle(), "Rush");
    EXPECT_EQ(c->GetLevel(), "");
    EXPECT_EQ(c->GetCheckpointStart(), 1);
    EXPECT_EQ(c->GetCheckpointEnd(), 0);
    EXPECT_EQ(c->targets.targetScore, -1);
    EXPECT_FLOAT_EQ(c->targets.targetAccuracy, -1.0f);
    EXPECT_FALSE(ScriptUtil::IsFunction(c->makeSubtitleFunction));
    const std::string errors = debug.Errors();
    size_t missing = 0;
    for (size_t at = errors.find("ERROR: Missing required property"); at != std::string::npos;
         at = errors.find("ERROR: Missing required property", at + 1))
        ++missing;
    EXPECT_EQ(missing, 5u + 1u + 3u);
    const std::string prints = debug.Prints();
    EXPECT_NE(prints.find(" Loading challenge: 'Rush'"), std::string::npos);
    EXPECT_NE(debug.Errors().find("CHALLENGE 'Rush' ERROR: MakeSubtitle is not a function."), std::string::npos);
}

TEST_F(ChallengeRecordTest, AFullTableFillsEveryField) {
    testkit::DebugCapture debug;
    std::unique_ptr<Challenge::Challenge> c = FromScript(
        "{ title = 'Rush', description = 'Fast', thumbnailmat = 'thumb', level = 'level2', skylevel = 'skydome_mars',"
        "  difficulty = 'trooper', checkpointA = 2.9, checkpointB = 4, targetScore = 5000, targetTime = 90,"
        "  targetAccuracy = 0.75, targetKills = 20, EnterLevel = 'Enter', IsChallengeFailed = function() end,"
        "  IsWonAtEndOfLevel = function() end, MakeSubtitle = 'not a function', extra = 1 }");
    EXPECT_EQ(c->GetSkyLevel(), "skydome_mars");
    EXPECT_EQ(c->GetCheckpointStart(), 2);
    EXPECT_EQ(c->GetCheckpointEnd(), 4);
    EXPECT_EQ(c->targets.targetScore, 5000);
    EXPECT_EQ(c->targets.targetTime, 90);
    EXPECT_FLOAT_EQ(c->targets.targetAccuracy, 0.75f);
    EXPECT_EQ(c->targets.targetMultiplier, -1);
    EXPECT_EQ(c->enterLevelFunction, "Enter");
    EXPECT_TRUE(ScriptUtil::IsFunction(c->isChallengeFailedFunction));
    EXPECT_TRUE(ScriptUtil::IsFunction(c->isWonAtEndOfLevelFunction));
    // A string where a function belongs: the cast warning, the missing key
    // and the not-a-function line.
    EXPECT_FALSE(ScriptUtil::IsFunction(c->makeSubtitleFunction));
    EXPECT_NE(debug.Errors().find("WARNING: PROPERTY 'MakeSubtitle' failed to cast"), std::string::npos);
    EXPECT_NE(debug.Errors().find("ERROR: MakeSubtitle is not a function."), std::string::npos);
    // The identity hashes the joined title, level and difficulty.
    EXPECT_EQ(c->CalcHash(), Named({"Rush"})[0]->CalcHash());
}

TEST_F(ChallengeRecordTest, ResultsFollowTheirChallengeByIdentity) {
    const std::string path = docs.File("challenges");
    ChallengeList first = Named({"A", "B", "C"});
    Challenge::LoadResults(path, first);  // no file yet: nothing changes
    EXPECT_FALSE(first[1]->IsComplete());
    first[1]->SetComplete(true);
    first[1]->subtitle = "Done in 1:23";
    first[2]->subtitle = std::string(100, 'x');  // kept to 63 bytes
    ASSERT_TRUE(Challenge::SaveResults(path, first));
    const std::string bytes = ReadFile(path);
    ASSERT_EQ(bytes.size(), 3u * 76u);
    EXPECT_EQ(bytes[76 + 8], 1);
    EXPECT_EQ(bytes.substr(76 + 9, 12), "Done in 1:23");
    EXPECT_EQ(bytes[2 * 76 + 9 + 63], '\0');

    // Reordered and with a new one: results stay with their challenge; a
    // changed title loses its result.
    ChallengeList second = Named({"C", "New", "B", "A renamed"});
    Challenge::LoadResults(path, second);
    EXPECT_EQ(second[0]->GetSubtitle(), std::string(63, 'x'));
    EXPECT_FALSE(second[1]->IsComplete());
    EXPECT_TRUE(second[2]->IsComplete());
    EXPECT_EQ(second[2]->GetSubtitle(), "Done in 1:23");
    EXPECT_EQ(second[3]->GetSubtitle(), "");
}

TEST_F(ChallengeRecordTest, DamagedFilesGiveWhatTheyWholeRecordsHold) {
    const std::string path = docs.File("challenges");
    ChallengeList list = Named({"A"});
    const uint64_t id = list[0]->CalcHash();
    std::string record(76, '\0');
    for (int i = 0; i < 8; ++i) record[i] = char(id >> (8 * i));
    // The first of two records with one identity counts; its subtitle field
    // has no NUL and stops at the field's end.
    std::string first = record, second = record;
    first[8] = 7;
    std::fill(first.begin() + 9, first.begin() + 73, 'y');
    second.replace(9, 5, "later");
    {
        std::ofstream out(path, std::ios::binary);
        out << first << second << std::string(50, 'z');  // and a short tail
    }
    Challenge::LoadResults(path, list);
    EXPECT_TRUE(list[0]->IsComplete());
    EXPECT_EQ(list[0]->GetSubtitle(), std::string(64, 'y'));
}

TEST_F(ChallengeRecordTest, ResultsThatAreNotAFileAreNeverWaitedOn) {
    const std::string path = docs.File("challenges");
    // No writer ever opens it: a read that waited would hang here.
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    ChallengeList list = Named({"A"});
    testkit::LogCapture log;
    Challenge::LoadResults(path, list);
    EXPECT_FALSE(list[0]->IsComplete());
    EXPECT_NE(log.out.find("ERROR: the challenge results '" + path + "' are not a regular file"), std::string::npos)
        << log.out;
    // The next save puts a real file in its place.
    list[0]->SetComplete(true);
    ASSERT_TRUE(Challenge::SaveResults(path, list));
    ChallengeList again = Named({"A"});
    Challenge::LoadResults(path, again);
    EXPECT_TRUE(again[0]->IsComplete());
}

TEST_F(ChallengeRecordTest, AFailedSaveKeepsTheOldFileAndSaysSo) {
    const std::string path = docs.File("challenges");
    ChallengeList list = Named({"A"});
    ASSERT_TRUE(Challenge::SaveResults(path, list));
    const std::string before = ReadFile(path);
    list[0]->SetComplete(true);
    // No file may grow past a few bytes: the write cannot finish, whoever
    // runs the test.
    testkit::DebugCapture debug;
    {
        testkit::FileSizeLimit limit(4);
        ASSERT_TRUE(limit.Set());
        EXPECT_FALSE(Challenge::SaveResults(path, list));
    }
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_NE(debug.Out().find("ERROR: cannot save the challenge results"), std::string::npos);
}

}  // namespace

TEST_F(ChallengeRecordTest, AResultsFileLargerThanAnyListIsSetAsideAndSaid) {
    const std::string path = docs.File("challenges");
    ChallengeList list = Named({"A"});
    const uint64_t id = list[0]->CalcHash();
    std::string record(76, '\0');
    for (int i = 0; i < 8; ++i) record[i] = char(id >> (8 * i));
    record[8] = 1;
    // The most a list holds reads as ever.
    std::string most;
    for (size_t i = 0; i < Challenge::kMaxChallenges; ++i) most += record;
    std::ofstream(path, std::ios::binary) << most;
    {
        testkit::LogCapture log;
        Challenge::LoadResults(path, list);
        EXPECT_TRUE(list[0]->IsComplete());
        EXPECT_EQ(log.out, "");
    }
    // One byte past it is damaged: set aside whole, named in one line, and
    // the list starts without results.
    std::ofstream(path, std::ios::binary | std::ios::app) << 'x';
    list = Named({"A"});
    testkit::LogCapture log;
    Challenge::LoadResults(path, list);
    EXPECT_FALSE(list[0]->IsComplete());
    const std::string lead = "ERROR: the challenge results '" + path +
                             "' are larger than any results file (77825 bytes, at most 77824); kept as '";
    ASSERT_EQ(log.out.rfind(lead, 0), 0u) << log.out;
    const size_t end = log.out.find('\'', lead.size());
    ASSERT_NE(end, std::string::npos);
    const std::string aside = log.out.substr(lead.size(), end - lead.size());
    EXPECT_EQ(ReadFile(aside), most + "x");
    struct stat info;
    EXPECT_NE(stat(path.c_str(), &info), 0);
    // The next save starts afresh.
    ASSERT_TRUE(Challenge::SaveResults(path, list));
    EXPECT_EQ(ReadFile(path).size(), 76u);
}

// The results are written whole: a file that ends in a part record (233
// bytes, three records and five bytes) is damaged, and says so in one line;
// it is set aside as it was, its whole records still count, and the next
// save writes a whole file.
TEST_F(ChallengeRecordTest, AResultsFileEndingInAPartRecordIsSaidAndItsWholeRecordsKept) {
    const std::string path = docs.File("challenges");
    ChallengeList list = Named({"A", "B", "C"});
    list[2]->SetComplete(true);
    ASSERT_TRUE(Challenge::SaveResults(path, list));
    const std::string damaged = ReadFile(path) + "tail!";
    ASSERT_EQ(damaged.size(), 233u);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << damaged;
    list = Named({"A", "B", "C"});
    testkit::LogCapture log;
    Challenge::LoadResults(path, list);
    EXPECT_TRUE(list[2]->IsComplete());
    const std::string lead = "ERROR: the challenge results '" + path +
                             "' end in a part record (233 bytes are not whole records of 76); kept as '";
    ASSERT_EQ(log.out.rfind(lead, 0), 0u) << log.out;
    const size_t end = log.out.find('\'', lead.size());
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(log.out.substr(end), "', reading its 3 whole records\n");
    EXPECT_EQ(ReadFile(log.out.substr(lead.size(), end - lead.size())), damaged);
    ASSERT_TRUE(Challenge::SaveResults(path, list));
    EXPECT_EQ(ReadFile(path).size(), 3u * 76u);
    ChallengeList again = Named({"A", "B", "C"});
    testkit::LogCapture quiet;
    Challenge::LoadResults(path, again);
    EXPECT_TRUE(again[2]->IsComplete());
    EXPECT_EQ(quiet.out, "");
}
