// The shipped content against the game. Every class the game's factories
// register is made when the content is played (spawned, or cached for
// materials, widgets, models, fonts and textures, whether a script asks for
// it or the code makes it), as the plays kept what they made
// (kit/PlayRecord.h). Every file and sound event the shipped scripts name
// (or sound group) is in the built resource folder. Read from the build's
// resource folder, so what is checked is what a player gets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "Engine/ResourceManager.h"
#include "System/SystemModuleFileDesktop.h"
#include "System/SystemModuleSoundDesktop.h"
#include "code/game/TolvaneGame.h"
#include "kit/DebugCapture.h"
#include "kit/PlayRecord.h"
#include "kit/RealGame.h"

namespace {

std::string ReadText(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

const char *Data() { return getenv("TOLVANE_DATA"); }

// The shipped scripts by file name, from the resource folder.
std::map<std::string, std::string> ShippedScripts() {
    std::map<std::string, std::string> scripts;
    for (const auto &entry : std::filesystem::directory_iterator(Data()))
        if (entry.is_regular_file() && entry.path().extension() == ".lua")
            scripts[entry.path().filename().string()] = ReadText(entry.path().string());
    return scripts;
}

// name -> the first script that names it.
typedef std::map<std::string, std::string> Uses;

// The whole string literals of the scripts: pieces joined with ".." and
// format patterns name nothing on their own.
Uses Literals(const std::map<std::string, std::string> &scripts) {
    const std::regex literal(R"re((\.\.\s*)?"([^"\\\n]*)"(\s*\.\.)?)re");
    Uses found;
    for (const auto &script : scripts) {
        for (std::sregex_iterator it(script.second.begin(), script.second.end(), literal), end; it != end; ++it) {
            const std::string text = (*it)[2].str();
            if ((*it)[1].matched || (*it)[3].matched || text.find('%') != std::string::npos) continue;
            found.emplace(text, script.first);
        }
    }
    return found;
}

// Every class name registered with a factory, from the code: the names of
// the Register calls below code/ and sdk/.
std::set<std::string> RegisteredNamesInTheCode() {
    const std::string tests = getenv("TOLVANE_TEST_SOURCE_DIR");
    const std::string root = tests.substr(0, tests.rfind('/'));
    // A class registered by name, a row of the monster kinds' table, or a
    // row of the object store's table of classes (both registered from
    // their tables).
    const std::regex call(
        R"re(\b(?:Register|Row|Demon)(?:<[^>]*>)?\("([A-Za-z0-9_]+)"|\{"([A-Za-z0-9_]+)", (?:Of<|nullptr\}))re");
    std::set<std::string> names;
    for (const char *folder : {"/code", "/sdk"}) {
        for (const auto &entry : std::filesystem::recursive_directory_iterator(root + folder)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".cpp") continue;
            const std::string text = ReadText(entry.path().string());
            for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it)
                names.insert((*it)[1].matched ? (*it)[1].str() : (*it)[2].str());
        }
    }
    return names;
}

struct Kind {
    const char *what;
    size_t registered;
    std::function<bool(const std::string &)> has;
};

// The plays whose records the class check reads: the campaign ridden
// through, each shipped challenge played by the bot, and the end-to-end play
// meant to throw the Nova (no other play fires it; the ball is a
// NovaProjectile). Each is a test's full name.
const char *const kPlays[] = {
    "CampaignPlayThrough.EveryLevelIsPlayedToItsStatisticsAndLeadsToTheNext",
    "Shipped/ChallengePlays.TheBotPassesTheChallengeAndItIsSavedAsPassed/HallSweep",
    "Shipped/ChallengePlays.TheBotPassesTheChallengeAndItIsSavedAsPassed/AgainstTheClock",
    "Shipped/ChallengePlays.TheBotPassesTheChallengeAndItIsSavedAsPassed/Untouched",
    "Recordings/GameEndToEndPlays.LooksAsRecorded/Level1_TheNovaIsTakenChargedAndThrownPastTheSentry",
};

// What all the plays made together; a test failure when a record is missing
// or stale.
bool MadeInThePlays(testkit::MadeInPlay &made) {
    made.clear();
    for (const char *play : kPlays) {
        testkit::MadeInPlay one;
        std::string why;
        if (!testkit::ReadPlayRecord(play, one, why)) {
            ADD_FAILURE() << why;
            return false;
        }
        for (const auto &kind : one) made[kind.first].insert(kind.second.begin(), kind.second.end());
    }
    return true;
}

}  // namespace

TEST(ShippedContentInPlay, EveryRegisteredClassIsMadeInPlay) {
    testkit::MadeInPlay made;
    ASSERT_TRUE(MadeInThePlays(made));
    testkit::RealGame real;
    TolvaneGame *game = real.Start();
    ASSERT_NE(game, nullptr);
    ResourceManager &resources = game->GetWorld().GetGameResources();
    const auto registered = [](const auto &factory) {
        return [&factory](const std::string &name) {
            typename std::decay_t<decltype(factory.creators)>::const_iterator where;
            return factory.creators.Find(Hash(name), where);
        };
    };
    // The kinds as the record names them.
    const Kind kinds[] = {
        {"world object", game->GetObjectManager().factory.creators.pairs.size(),
         registered(game->GetObjectManager().factory)},
        {"material", resources.materials.factory.creators.pairs.size(), registered(resources.materials.factory)},
        {"model", resources.models.factory.creators.pairs.size(), registered(resources.models.factory)},
        {"texture", resources.textures.factory.creators.pairs.size(), registered(resources.textures.factory)},
        {"widget", resources.widgets.factory.creators.pairs.size(), registered(resources.widgets.factory)},
        {"font", resources.fonts.factory.creators.pairs.size(), registered(resources.fonts.factory)},
    };

    // The names found in the code are all the factories hold: none is
    // registered in a way the scan misses.
    const std::set<std::string> names = RegisteredNamesInTheCode();
    std::map<std::string, const Kind *> classes;
    for (const Kind &kind : kinds) {
        size_t found = 0;
        for (const std::string &name : names) {
            if (!kind.has(name)) continue;
            ++found;
            classes[name] = &kind;
        }
        EXPECT_EQ(found, kind.registered) << "the " << kind.what << " factory holds classes not found in the code";
    }
    ASSERT_GT(classes.size(), 40u);

    std::string unmade;
    for (const auto &entry : classes)
        if (!made[entry.second->what].count(entry.first)) unmade += " " + entry.first + " (" + entry.second->what + ")";
    EXPECT_EQ(unmade, "") << "registered classes no play makes:" << unmade;
    real.Stop();
}

// Files by their extension, found as the game finds them: loose in the
// resource folder or in one of its ".pkz" archives.
TEST(ShippedContentCheck, EveryFileAndSoundTheShippedScriptsNameIsBuilt) {
    ASSERT_NE(Data(), nullptr) << "TOLVANE_DATA names the build's resource folder";
    const std::map<std::string, std::string> scripts = ShippedScripts();
    ASSERT_TRUE(scripts.count("level1.lua"));
    const Uses literals = Literals(scripts);
    const std::regex file(R"re([A-Za-z0-9_/]+\.(pvr|mdl|anm|tvfnt|map|xan|fsb|fev))re");
    const std::regex sound(R"re([A-Z][A-Za-z0-9]*(?:/[A-Za-z0-9_]+)+)re");

    testkit::DebugCapture debug;
    boost::shared_ptr<SystemModuleFile> saved = gFile;
    gFile.reset(new SystemModuleFileDesktop());
    gFile->SetBasePath(std::string(Data()) + "/");
    int files = 0, sounds = 0;
    {
        SystemModuleSoundDesktop kit(audiokit::kOutputNone);
        ASSERT_TRUE(kit.IsValid());
        kit.LoadPersistentData();
        ASSERT_NE(kit.Project(), nullptr);
        for (const auto &use : literals) {
            if (std::regex_match(use.first, file)) {
                ++files;
                int size = 0;
                void *bytes = gFile->LoadFile(use.first, &size);
                EXPECT_NE(bytes, nullptr) << "\"" << use.first << "\" (named in " << use.second
                                          << ") is not in the resource folder";
                if (bytes) gFile->FreeFile(bytes);
            } else if (std::regex_match(use.first, sound)) {
                ++sounds;
                audiokit::Event event;
                const std::string path = kit.Project()->Name() + "/" + use.first;
                // A group of events is named too, for loading and freeing at once.
                audiokit::EventGroup *group = nullptr;
                EXPECT_TRUE(kit.Kit()->GetEvent(path.c_str(), 0, event) == audiokit::kOk ||
                            kit.Project()->GetGroup(use.first.c_str(), false, &group) == audiokit::kOk)
                    << "sound \"" << use.first << "\" (named in " << use.second << ") is not in tolvane.fev";
                if (event) event.Stop(true);
            }
        }
    }
    gFile = saved;
    // The scan finds what the samples are known to name.
    EXPECT_GT(files, 100);
    EXPECT_GT(sounds, 10);
    EXPECT_TRUE(literals.count("uifont.tvfnt"));
    EXPECT_TRUE(literals.count("zombie.mdl"));
}

// The game ships for the desktop: no text it shows speaks of the phone's
// touch screen, tilt or shaking. Read are the shipped string table's texts
// and the texts the scripts give widgets as they stand (those that are no
// key of the table).
TEST(ShippedContentCheck, NoShownTextSpeaksOfThePhone) {
    ASSERT_NE(Data(), nullptr) << "TOLVANE_DATA names the build's resource folder";
    std::map<std::string, std::string> texts;  // text -> where it is
    std::istringstream table(ReadText(std::string(Data()) + "/strings.tbl"));
    std::set<std::string> keys;
    for (std::string line; std::getline(table, line);) {
        const size_t equals = line.find('=');
        if (line.empty() || line[0] == '#' || equals == std::string::npos) continue;
        const std::string key = line.substr(0, line.find_last_not_of(' ', equals - 1) + 1);
        keys.insert(key);
        const size_t value = line.find_first_not_of(' ', equals + 1);
        if (value != std::string::npos) texts[line.substr(value)] = "strings.tbl: " + key;
    }
    ASSERT_TRUE(keys.count("PROMPT_SHAKE_NOW"));
    const std::regex given(R"re(\btext\s*=\s*"([^"\\\n]+)")re");
    for (const auto &script : ShippedScripts()) {
        for (std::sregex_iterator it(script.second.begin(), script.second.end(), given), end; it != end; ++it)
            if (!keys.count((*it)[1].str())) texts[(*it)[1].str()] = script.first;
    }
    ASSERT_TRUE(texts.count("Cursor Speed"));
    const std::regex phone(R"re(\b(device|tilt(s|ed|ing)?|tap(s|ped|ping)?|shake the)\b)re", std::regex::icase);
    for (const auto &text : texts)
        EXPECT_FALSE(std::regex_search(text.first, phone)) << text.second << ": " << text.first;
}
