#include "code/game/level/LevelList.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Target/desktop/DesktopStringTable.h"
#include "Target/desktop/UserDefaults.h"
#include "Engine/LuaVM.h"
#include "Game/ScriptUtil.h"
#include "code/game/save/Cheats.h"
#include "code/game/save/LevelRecords.h"
#include "code/game/save/UnlockRules.h"
#include "kit/LogCapture.h"
#include "kit/MemoryFiles.h"
#include "kit/ShippedLevels.h"
#include "kit/TempDir.h"

namespace {

// The built resource folder holds each level's script and archive, its
// picture and its title.
TEST(LevelList, EveryLevelIsShippedWithItsPictureAndTitle) {
    const char *data = std::getenv("TOLVANE_DATA");
    ASSERT_NE(data, nullptr) << "TOLVANE_DATA names the build's resource folder";
    DesktopStringTable titles;
    const std::string tablePath = std::string(data) + "/" + kDesktopStringTableName;
    ASSERT_TRUE(titles.Parse(testkit::ReadWholeFile(tablePath), tablePath));
    ASSERT_GT(LevelCount(), 0);
    for (int i = 0; i < LevelCount(); ++i) {
        const LevelListRow &level = ListedLevel(i);
        SCOPED_TRACE(level.name);
        for (const std::string &file : {std::string(level.name) + ".lua", std::string(level.name) + ".pkz",
                                       std::string(level.picture) + ".pvr"})
            EXPECT_TRUE(std::filesystem::is_regular_file(std::string(data) + "/" + file)) << file;
        EXPECT_TRUE(titles.Contains(level.title.c_str()));
    }
}

TEST(LevelList, TheCampaignLeadsFromEachLevelToTheNextAndEndsAtItsLast) {
    ASSERT_GT(CampaignLevelCount(), 0);
    ASSERT_GT(BonusLevelCount(), 0);
    ASSERT_EQ(CampaignLevelCount() + BonusLevelCount(), LevelCount());
    EXPECT_EQ(&CampaignLevel(0), &ListedLevel(0));
    EXPECT_EQ(&BonusLevel(0), &ListedLevel(CampaignLevelCount()));
    for (int i = 0; i < LevelCount(); ++i) {
        const LevelListRow &level = ListedLevel(i);
        SCOPED_TRACE(level.name);
        const bool campaign = i < CampaignLevelCount();
        EXPECT_EQ(level.bonus, !campaign);
        EXPECT_EQ(FindLevel(level.name), &level);
        const bool last = i == CampaignLevelCount() - 1;
        EXPECT_EQ(IsLastCampaignLevel(level.name), last);
        EXPECT_EQ(NextLevel(level.name), campaign && !last ? &ListedLevel(i + 1) : nullptr);
    }
    for (const char *name : {"", "mainmenu", "Level1", "level1 ", "devtest"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(FindLevel(name), nullptr);
        EXPECT_FALSE(IsLastCampaignLevel(name));
    }
    // Places off the list give a level without a name.
    for (const LevelListRow *none : {&CampaignLevel(-1), &CampaignLevel(CampaignLevelCount()), &BonusLevel(-1),
                                  &BonusLevel(BonusLevelCount()), &ListedLevel(LevelCount())})
        EXPECT_TRUE(none->name.empty());
}

// A name off the list counts by the number after "level": the campaign
// level at that place follows, and none once the number passes the campaign.
TEST(LevelList, ANameOffTheListFollowsTheNumberAfterThePrefix) {
    const int campaign = CampaignLevelCount();
    ASSERT_GT(campaign, 1);
    const std::string past = "level" + std::to_string(LevelCount() + 1);
    const std::string last = "level" + std::to_string(campaign - 1);
    const struct {
        std::string name;
        int next;  // the campaign place, -1: none
    } cases[] = {{"level0", 0},  {"levelX", 0}, {"level", 0},      {"lvl", 0}, {"", 0},
                 {"level-1", 0}, {"devtest", 0}, {"xxxxx1", 1},    {last, campaign - 1},
                 {past, -1},     {"level" + std::to_string(campaign), -1},
                 {"level99999999999999999999", -1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (FindLevel(c.name)) continue;  // a table that lists such a name
        EXPECT_EQ(NextLevel(c.name), c.next < 0 ? nullptr : &CampaignLevel(c.next));
    }
}

// Unlocks and records are saved under the list's names: a result unlocks
// the next campaign level, the last one the harder new games, and the cheat
// opens the whole campaign.
TEST(LevelList, SavedProgressFollowsTheList) {
    UserDefaults &store = UserDefaults::Standard();
    Properties result;
    result.Set("difficulty", "trooper");
    result.Set("score", 10u);
    for (const char *key : {"partime", "secrets", "rank"}) result.Set(key, "-");
    for (int i = 0; i < LevelCount(); ++i) {
        const LevelListRow &level = ListedLevel(i);
        SCOPED_TRACE(level.name);
        store.Open(std::string());
        EXPECT_EQ(IsFreeplayLevelUnlocked(level.name), i == 0 || level.bonus);
        SaveLevelStats(level.name, result);
        EXPECT_TRUE(store.HasKey(std::string("LevelStatsFor") + level.name));
        for (int j = 0; j < LevelCount(); ++j) {
            const LevelListRow &other = ListedLevel(j);
            const bool next = &other == NextLevel(level.name);
            EXPECT_EQ(store.HasKey(std::string("UnlockDataFor") + other.name), next) << other.name;
            EXPECT_EQ(IsFreeplayLevelUnlocked(other.name), next || j == 0 || other.bonus)
                << other.name;
        }
        EXPECT_EQ(store.GetBool("DifficultyveteranUnlocked"), IsLastCampaignLevel(level.name));
    }
    store.Open(std::string());
    YouAreADirtyCheater();
    for (int i = 0; i < LevelCount(); ++i)
        EXPECT_EQ(store.HasKey("UnlockDataFor" + ListedLevel(i).name), !ListedLevel(i).bonus) << ListedLevel(i).name;
    store.Open(std::string());
}

// The table is a file of the resource folder, which a player may change:
// each bad row is left out with one "ERROR:" line, the good ones stay, and
// nothing a script does runs while the list is read.
class PlantedLevelsTest : public ::testing::Test {
protected:
    void TearDown() override { testkit::LoadShippedLevels(); }
    // Reads text as Levels.lua (none: no file), with what its rows name in
    // the content but the files given as missing; the names listed.
    std::vector<std::string> Load(const char *text, const std::vector<std::string> &missing = {},
                                  bool withContent = true) {
        testkit::MemoryFiles files;
        if (text) {
            files.Add("Levels.lua", text);
            if (withContent) testkit::AddLevelFilesOf(files, text);
            files.Add("Startup.lua", "");
            files.Add("skydome.map", "");
            files.Add("mainmenu.lua", "");
            files.Add("mainmenu.map", "");
        }
        for (const std::string &file : missing) files.Remove(file);
        log.Clear();
        LevelList::Load();
        std::vector<std::string> names;
        for (int i = 0; i < LevelCount(); ++i) names.push_back(ListedLevel(i).name);
        return names;
    }
    int Errors() const {
        int count = 0;
        for (size_t at = log.out.find("ERROR: "); at != std::string::npos; at = log.out.find("ERROR: ", at + 1))
            ++count;
        return count;
    }
    testkit::LogCapture log;
};

const char *const kGood = "{ name = 'good', title = 'level1', sky = '', picture = 'thumbnail_lvl_01' }";

std::string Table(const std::string &rows) {
    return "Skies = { skydome_mars = 'sky.pvr' }\nLevels = { " + rows + " }\n";
}
std::string Good(const std::string &name, const std::string &more = "") {
    return "{ name = '" + name + "', title = 'level1', sky = 'skydome_mars', picture = 'p_" + name + "'" + more +
           " }, ";
}

TEST_F(PlantedLevelsTest, BadRowsAreLeftOutWithALineEach) {
    const struct {
        const char *what;
        std::string row;
    } cases[] = {
        {"not a table", "'level2', "},
        {"no name", "{ title = 'level1', sky = '', picture = 'p' }, "},
        {"a number for a name", "{ name = 5, title = 'level1', sky = '', picture = 'p' }, "},
        {"a path for a name", "{ name = '../level2', title = 'level1', sky = '', picture = 'p' }, "},
        {"a name with a nul", "{ name = 'level2\\0x', title = 'level1', sky = '', picture = 'p' }, "},
        {"a name too long", "{ name = string.rep('a', 65), title = 'level1', sky = '', picture = 'p' }, "},
        {"an empty title", "{ name = 'level2', title = '', sky = '', picture = 'p' }, "},
        {"no sky", "{ name = 'level2', title = 'level1', picture = 'p' }, "},
        {"a sky with a slash", "{ name = 'level2', title = 'level1', sky = 'a/b', picture = 'p' }, "},
        {"an empty picture", "{ name = 'level2', title = 'level1', sky = '', picture = '' }, "},
        {"a text for bonus", "{ name = 'level2', title = 'level1', sky = '', picture = 'p', bonus = 'yes' }, "},
        {"a name listed before", Good("good")},
        {"a huge row", "{ name = 'level2', title = string.rep('t', 8000), sky = '', picture = 'p' }, "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> names = Load(Table(std::string(kGood) + ", " + c.row + Good("after")).c_str());
        EXPECT_EQ(names, (std::vector<std::string>{"good", "after"}));
        EXPECT_EQ(Errors(), 1) << log.out;
        EXPECT_NE(log.out.find("ERROR: Levels.lua: level row 2: "), std::string::npos) << log.out;
    }
}

TEST_F(PlantedLevelsTest, TheCampaignComesFirstAndTheListHasABound) {
    // A campaign level after a bonus map is left out.
    EXPECT_EQ(Load(Table(Good("a") + Good("b", ", bonus = true") + Good("c") + Good("d", ", bonus = true")).c_str()),
              (std::vector<std::string>{"a", "b", "d"}));
    EXPECT_EQ(Errors(), 1) << log.out;
    EXPECT_EQ(CampaignLevelCount(), 1);
    EXPECT_EQ(BonusLevel(1).name, "d");
    EXPECT_EQ(NextLevel("a"), nullptr);
    EXPECT_TRUE(IsLastCampaignLevel("a"));

    // Rows past the bound are left out with one line.
    const std::vector<std::string> many =
        Load("Levels = {}\n"
             "for i = 1, 100 do\n"
             "  Levels[i] = { name = 'l' .. i, title = 't', sky = '', picture = 'p' }\n"
             "end\n");
    ASSERT_EQ(int(many.size()), LevelList::kMaxLevels);
    EXPECT_EQ(many.back(), "l" + std::to_string(LevelList::kMaxLevels));
    EXPECT_EQ(Errors(), 1) << log.out;
}

TEST_F(PlantedLevelsTest, ATableThatCannotBeReadLeavesTheListEmpty) {
    const struct {
        const char *what;
        const char *text;  // null: no file
    } cases[] = {
        {"no file", nullptr},
        {"no table", "Levels = 5\n"},
        {"a syntax error", "Levels = { {\n"},
        {"an error after the table", "Levels = {}\nerror('planted')\n"},
        {"a global look-up that fails", "setmetatable(_G, { __index = function() error('planted') end })\n"},
        {"a loop that never ends", "Levels = {}\nwhile true do end\n"},
        {"a reach for the debug library", "Levels = {}\nrequire('debug').sethook()\n"},
        {"a reach through the loaded modules", "Levels = {}\npackage.loaded.os.exit(3)\n"},
        {"memory without end", "Levels = {}\nlocal t = {}\nwhile true do t[#t + 1] = string.rep('x', 65536) .. #t end\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(Load(c.text, {}, false).empty());
        EXPECT_NE(log.out.find("ERROR: Levels.lua: "), std::string::npos) << log.out;
        EXPECT_EQ(CampaignLevelCount(), 0);
        EXPECT_TRUE(CampaignLevel(0).name.empty());
        EXPECT_EQ(FindLevel("level1"), nullptr);
        EXPECT_EQ(NextLevel("level1"), nullptr);
        EXPECT_FALSE(IsLastCampaignLevel(""));
    }
}

// The table's metamethods are never run: rows are read raw, so what a
// metamethod would answer does not count, and its error never happens.
TEST_F(PlantedLevelsTest, MetamethodsOfTheTableAreNotRun) {
    const std::vector<std::string> names =
        Load(("Skies = { skydome_mars = 'sky.pvr' }\nLevels = setmetatable({ " + Good("a") +
              "setmetatable({ title = 'level1', sky = '', picture = 'p' },"
              "             { __index = function() error('row planted') end }) },"
              "  { __index = function() error('table planted') end, __len = function() return 1000 end })\n")
                 .c_str());
    EXPECT_EQ(names, std::vector<std::string>{"a"});
    EXPECT_EQ(log.out.find("planted"), std::string::npos) << log.out;
    EXPECT_EQ(Errors(), 1) << log.out;
}

TEST_F(PlantedLevelsTest, AListWithoutACampaignStartsNoGame) {
    EXPECT_EQ(Load(Table(Good("bonus", ", bonus = true")).c_str()), std::vector<std::string>{"bonus"});
    EXPECT_NE(log.out.find("ERROR: Levels.lua: no campaign level"), std::string::npos) << log.out;
    EXPECT_EQ(CampaignLevelCount(), 0);
    EXPECT_EQ(BonusLevelCount(), 1);
    EXPECT_EQ(NextLevel("bonus"), nullptr);
    EXPECT_EQ(NextLevel("level1"), nullptr);
}

// Only a level is a level: a row whose name is the front end, a script
// without a map or a map without a script is left out, as is one whose sky
// is none of the table's skies or whose picture the content lacks.
TEST_F(PlantedLevelsTest, ARowsNamesMustBeWhatTheContentHasOfTheirKind) {
    const struct {
        const char *what;
        std::string row;
        std::vector<std::string> missing;
        const char *line;
    } cases[] = {
        {"the front end", "{ name = 'mainmenu', title = 't', sky = '', picture = 'p' }, ", {},
         "'mainmenu' is the front end, not a level"},
        {"a script without a map", "{ name = 'Startup', title = 't', sky = '', picture = 'p' }, ", {"Startup.map"},
         "'Startup' is not a level: the content has no map"},
        {"a map without a script", "{ name = 'skydome', title = 't', sky = '', picture = 'p' }, ", {"skydome.lua"},
         "'skydome' is not a level: the content has no script"},
        {"a level whose map is gone", "{ name = 'gone', title = 't', sky = '', picture = 'p' }, ", {"gone.map"},
         "'gone' is not a level: the content has no map"},
        {"a sky none of the skies", "{ name = 'moon', title = 't', sky = 'skydome_moon', picture = 'p' }, ", {},
         "its sky is not"},
        {"a picture the content lacks", "{ name = 'blank', title = 't', sky = '', picture = 'nothing' }, ",
         {"nothing.pvr"}, "its picture 'nothing.pvr' is not in the game's content"},
        {"a checkpoint count that is no whole number",
         "{ name = 'half', title = 't', sky = '', picture = 'p', checkpoints = 2.5 }, ", {}, "its checkpoints"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string table = Table(std::string(kGood) + ", " + c.row + Good("after"));
        EXPECT_EQ(Load(table.c_str(), c.missing), (std::vector<std::string>{"good", "after"}));
        EXPECT_EQ(Errors(), 1) << log.out;
        EXPECT_NE(log.out.find(std::string("ERROR: Levels.lua: level row 2: ") + c.line), std::string::npos)
            << log.out;
    }
    // A sky whose texture the content lacks is no sky, and its rows go too.
    EXPECT_EQ(Load(Table(std::string(kGood) + ", " + Good("under")).c_str(), {"sky.pvr"}),
              std::vector<std::string>{"good"});
    EXPECT_NE(log.out.find("ERROR: Levels.lua: sky 'skydome_mars': its texture 'sky.pvr' is not in the game's "
                           "content"),
              std::string::npos)
        << log.out;
    EXPECT_EQ(FindSky("skydome_mars"), nullptr);
}

// The scripts get the list the game kept, never the file's rows: what the
// file does (a number row, a looping metamethod, an error, thousands of
// rows, nothing at all) never reaches a script that requires it.
TEST_F(PlantedLevelsTest, ScriptsGetTheCheckedListWhateverTheFileHolds) {
    const struct {
        const char *what;
        std::string text;
        int rows;
    } cases[] = {
        {"a number row", Table(std::string(kGood) + ", 42, "), 1},
        {"a row whose reads never end",
         Table(std::string(kGood)) + "setmetatable(Levels[1], { __index = function() while true do end end })\n", 1},
        {"rows past the bound",
         Table(std::string(kGood)) +
             "for i = 1, 4200 do Levels[#Levels + 1] = { name = 'good', title = 't', sky = '', picture = 'p' .. i } end\n",
         1},
        // What the file made before its error stands, checked.
        {"an error at the end", Table(std::string(kGood)) + "error('planted')\n", 1},
        {"an empty file", "", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Load(c.text.c_str());
        LuaVM vm;
        ScriptUtil::OpenBindings(vm.GetState());
        LevelList::HandToScript(vm.GetState());
        testkit::MemoryFiles files;
        files.Add("Levels.lua", c.text);
        files.Add("Reader.lua",
                  "require('Levels')\n"
                  "local names = {}\n"
                  "for _, level in ipairs(Levels) do names[#names + 1] = level.name .. ':' .. level.picture ..\n"
                  "  ':' .. tostring(level.bonus) .. ':' .. level.checkpoints end\n"
                  "Read = table.concat(names, ',')\n"
                  "Found = Levels_Find('good') and Levels_Find('good').sky or 'none'\n"
                  "Missing = Levels_Find('mainmenu') == nil and Levels_Find(42) == nil and Skies.skydome_mars\n");
        log.Clear();
        EXPECT_TRUE(vm.RunFile("Reader")) << log.out;
        EXPECT_EQ(log.out, "");
        lua_State *L = vm.GetState();
        lua_getglobal(L, "Read");
        EXPECT_STREQ(lua_tostring(L, -1), c.rows ? "good:thumbnail_lvl_01:false:1" : "");
        lua_getglobal(L, "Found");
        EXPECT_STREQ(lua_tostring(L, -1), c.rows ? "" : "none");
        lua_pop(L, 2);
    }
}

}  // namespace
