// The shipped scripts lie in five rooms under content/scripts and are built
// to one flat folder, where the game finds each by its module name. A script
// left outside the rooms, a name used twice, a file still called a sample or
// a require of a module no room holds fails here, before a level fails to
// load at play.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kit/ScriptSources.h"
#include "tools/content/ContentKit.h"

namespace {

namespace fs = std::filesystem;

struct Script {
    std::string room;  // its folder below content/scripts ("" at the top)
    std::string path;  // below content/scripts
    std::string text;
};

// Module name -> every script of that name, anywhere below content/scripts.
std::map<std::string, std::vector<Script>> Scripts() {
    const fs::path scripts = contenttest::ContentFolder() + "/scripts";
    std::map<std::string, std::vector<Script>> found;
    for (const auto &entry : fs::recursive_directory_iterator(scripts)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".lua") continue;
        const fs::path relative = entry.path().lexically_relative(scripts);
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string room = relative.has_parent_path() ? relative.parent_path().string() : std::string();
        found[entry.path().stem().string()].push_back({room, relative.string(), text.str()});
    }
    return found;
}

}  // namespace

TEST(ScriptRooms, EveryScriptLiesInOneRoomUnderAModuleNameOfItsOwn) {
    const std::set<std::string> rooms(std::begin(testkit::kScriptRooms), std::end(testkit::kScriptRooms));
    const auto scripts = Scripts();
    ASSERT_GT(scripts.size(), 40u) << "the scan found the shipped scripts";
    std::set<std::string> roomsUsed;
    for (const auto &module : scripts) {
        EXPECT_EQ(module.second.size(), 1u) << module.first << ".lua: two scripts would build to one file";
        for (const Script &script : module.second) {
            EXPECT_EQ(rooms.count(script.room), 1u) << script.path << " lies outside the rooms";
            EXPECT_EQ(script.path.find("Sample"), std::string::npos)
                << script.path << " is named for what it is, not as a sample";
            roomsUsed.insert(script.room);
        }
    }
    EXPECT_EQ(roomsUsed, rooms) << "every room holds scripts";
}

// The modules the C++ names, and every module a script requires by a written
// name, are found by the game's loader: some room holds them.
TEST(ScriptRooms, EveryModuleRequiredOrNamedByTheGameIsThere) {
    const auto scripts = Scripts();
    std::map<std::string, std::string> wanted = {{"Startup", "the application"},
                                                 {"TolvaneGame", "the game module"},
                                                 {"LevelMain", "the level load"},
                                                 {"Challenges", "the challenges"},
                                                 {"mainmenu", "the front end"},
                                                 {"level1", "a new game"}};
    const std::regex require(R"re(\brequire\s*\(?\s*["']([A-Za-z0-9_]+)["'])re");
    size_t requires = 0;
    for (const auto &module : scripts)
        for (const Script &script : module.second)
            for (std::sregex_iterator it(script.text.begin(), script.text.end(), require), end; it != end; ++it) {
                wanted.emplace((*it)[1].str(), script.path);
                ++requires;
            }
    EXPECT_GT(requires, 30u) << "the scan found the scripts' requires";
    for (const auto &name : wanted) {
        EXPECT_EQ(scripts.count(name.first), 1u) << name.first << " (wanted by " << name.second << ") is in no room";
        EXPECT_FALSE(testkit::ScriptSourcePath(name.first).empty()) << name.first;
    }
}
