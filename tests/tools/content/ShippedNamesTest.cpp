// The names the game and its scripts use must be in the content the build
// made: every sound event they play in the event project, every text key
// they show in the string table. Read from the build's resource folder with
// the game's own readers, so a name missing from the sources fails here
// rather than as a silent sound or a raw key on screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "System/SystemModuleFileDesktop.h"
#include "System/SystemModuleSoundDesktop.h"
#include "Target/desktop/DesktopStringTable.h"
#include "kit/DebugCapture.h"
#include "tools/content/ContentKit.h"

namespace {

std::string ReadText(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// name -> the first source file that uses it.
typedef std::map<std::string, std::string> Uses;

// Every C++ file below code/ and every script of content/scripts/, with its text.
std::map<std::string, std::string> Sources() {
    const std::string content = contenttest::ContentFolder();
    const std::string root = content.substr(0, content.rfind('/'));
    std::map<std::string, std::string> found;
    for (const char *folder : {"/code", "/content/scripts"}) {
        for (const auto &entry : std::filesystem::recursive_directory_iterator(root + folder)) {
            const std::string ext = entry.path().extension().string();
            if (entry.is_regular_file() && (ext == ".cpp" || ext == ".h" || ext == ".lua"))
                found[entry.path().string().substr(root.size() + 1)] = ReadText(entry.path().string());
        }
    }
    return found;
}

void Collect(const std::map<std::string, std::string> &sources, const std::regex &pattern, Uses &uses) {
    for (const auto &source : sources)
        for (std::sregex_iterator it(source.second.begin(), source.second.end(), pattern), end; it != end; ++it)
            uses.emplace((*it)[1].str(), source.first);
}

const char *Data() { return getenv("TOLVANE_DATA"); }

}  // namespace

// Event paths are folders and a name, each capitalised: "UI/SelectElite",
// "Monsters/Zodev/Pain". Nothing else in the sources is written that way.
TEST(ShippedNames, EverySoundTheCodeAndScriptsPlayIsInTheBuiltEventProject) {
    ASSERT_NE(Data(), nullptr) << "TOLVANE_DATA names the build's resource folder";
    Uses played;
    Collect(Sources(), std::regex(R"re(["']([A-Z][A-Za-z0-9]*(?:/[A-Za-z0-9_]+)+)["'])re"), played);
    // The scan itself works: the names of a play call, a name kept in a
    // constant and a script's table are among them.
    for (const char *known : {"UI/SelectElite", "Monsters/Zombie/Fat/Attack", "Objects/CrateBreak"})
        EXPECT_EQ(played.count(known), 1u) << known;

    testkit::DebugCapture debug;
    boost::shared_ptr<SystemModuleFile> saved = gFile;
    gFile.reset(new SystemModuleFileDesktop());
    testing::internal::CaptureStdout();
    gFile->SetBasePath(std::string(Data()) + "/");
    testing::internal::GetCapturedStdout();
    {
        SystemModuleSoundDesktop sound(audiokit::kOutputNone);
        ASSERT_TRUE(sound.IsValid());
        sound.LoadPersistentData();
        ASSERT_NE(sound.Project(), nullptr);
        for (const auto &use : played) {
            audiokit::Event event;
            const std::string path = sound.Project()->Name() + "/" + use.first;
            // A group of events is named too, for loading and freeing at once.
            audiokit::EventGroup *group = nullptr;
            EXPECT_TRUE(sound.Kit()->GetEvent(path.c_str(), 0, event) == audiokit::kOk ||
                        sound.Project()->GetGroup(use.first.c_str(), false, &group) == audiokit::kOk)
                << "\"" << use.first << "\" (played in " << use.second << ") is not in tolvane.fev";
        }
    }
    gFile = saved;
}

// The sound module hands the kit six effects' banks when the game starts;
// the content builds every one of them (none is looked for in vain).
TEST(ShippedNames, TheSixEffectsBanksReadAtStartAreBuilt) {
    ASSERT_NE(Data(), nullptr) << "TOLVANE_DATA names the build's resource folder";
    for (const char *bank :
         {"DoNotCompress.fsb", "Environment.fsb", "Monsters.fsb", "Player.fsb", "Sentry.fsb", "Weapons.fsb"}) {
        std::error_code error;
        EXPECT_GT(std::filesystem::file_size(std::string(Data()) + "/" + bank, error), 0u) << bank;
        EXPECT_FALSE(error) << bank << ": " << error.message();
    }
}

// A text key is a literal in capitals with underscores ("PLAYER_OUT_OF_AMMO"),
// or any literal a widget's "text" is set to or the code looks up itself.
TEST(ShippedNames, EveryTextKeyTheCodeAndScriptsShowIsInTheBuiltStringTable) {
    ASSERT_NE(Data(), nullptr) << "TOLVANE_DATA names the build's resource folder";
    const std::map<std::string, std::string> sources = Sources();
    Uses shown;
    Collect(sources, std::regex(R"re(["']([A-Z][A-Z0-9]*(?:_[A-Z0-9]+)+)["'])re"), shown);
    Collect(sources, std::regex(R"re(\btext\s*=\s*["']([^"']+)["'])re"), shown);
    Collect(sources, std::regex(R"re(Set\("text",\s*"([^"]+)"\))re"), shown);
    Collect(sources, std::regex(R"re(GetLocalizedStringForKey\("([^"]+)"\))re"), shown);
    // Capitals that are no text: blend factors, environment variables and
    // the globals the game hands a level's script.
    const std::regex notText("(SRC|DST|ONE_MINUS)_.*|TOLVANE_.*|LEVEL_CHECKPOINT|CARRIED_WEAPONS");
    for (const char *known : {"PLAYER_OUT_OF_AMMO", "WARNING_DODGE", "Cursor Speed", "level1"})
        EXPECT_EQ(shown.count(known), 1u) << known;

    DesktopStringTable table;
    const std::string path = std::string(Data()) + "/" + kDesktopStringTableName;
    ASSERT_TRUE(table.Parse(ReadText(path), path));
    ASSERT_GT(table.Size(), 100u);
    for (const auto &use : shown) {
        if (std::regex_match(use.first, notText)) continue;
        EXPECT_TRUE(table.Contains(use.first))
            << "\"" << use.first << "\" (shown by " << use.second << ") is not in strings.tbl";
    }
}
