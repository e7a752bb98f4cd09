// Parses arbitrary text as the settings file (userdefaults.json); what it
// accepts must write out and read back as the same store, and write out the
// same text again. The same text is then opened as the player's store, and
// the settings, unlocks and level records read from it as the game reads
// them: every answer within its range, and a change written out and read
// back as made.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ScratchFolder.h"
#include "Target/desktop/UserDefaults.h"
#include "Util/Log.h"
#include "code/game/level/LevelList.h"
#include "code/game/save/LevelRecords.h"
#include "code/game/save/Settings.h"
#include "code/game/save/UnlockRules.h"
#include "kit/MemoryFiles.h"

namespace {

const char *const kLevels[] = {"level1", "level2", "bonus1", "", "mainmenu", "nolevel"};
const char *const kDifficulties[] = {"cadet", "trooper", "veteran", "elite", "", "god"};

// A list of two campaign levels and a bonus map, read once.
void LoadLevelList() {
    testkit::MemoryFiles files;
    for (const char *name :
         {"level1.lua", "level1.map", "level2.lua", "level2.map", "bonus1.lua", "bonus1.map", "pic.pvr"})
        files.Add(name, std::string("-"));
    files.Add("Levels.lua", "Levels = { { name = 'level1', title = 'A', sky = '', picture = 'pic' },\n"
                            "  { name = 'level2', title = 'B', sky = '', picture = 'pic', checkpoints = 3 },\n"
                            "  { name = 'bonus1', title = 'C', sky = '', picture = 'pic', bonus = true } }\n");
    if (!LevelList::Load() || LevelCount() != 3) abort();
}

bool IsText(const Properties &stats, const char *key) {
    std::string text;
    return stats.Get(key, text);
}

void ReadAsTheGameDoes(const std::string &path, const std::string &text) {
    FILE *f = fopen(path.c_str(), "wb");
    if (!f || fwrite(text.data(), 1, text.size(), f) != text.size() || fclose(f) != 0) abort();
    UserDefaults &store = UserDefaults::Standard();
    store.Open(path);
    IsControlToggleEnabled();
    IsLookInverted();
    IsHelpTextEnabled();
    GetSensitivity();
    for (const char *level : kLevels) {
        IsFreeplayLevelUnlocked(level);
        for (const char *difficulty : kDifficulties) IsFreeplayLevelDifficultyUnlocked(level, difficulty);
        const Properties stats = GetLevelStats(level);
        unsigned int score = 0;
        if (!stats.Get("score", score)) abort();
        for (const char *key : {"difficulty", "partime", "secrets", "rank"})
            if (!IsText(stats, key)) abort();
    }
    for (const char *difficulty : kDifficulties) IsNewGameDifficultyUnlocked(difficulty);

    // A finished level: its record kept when it beats the stored one, what
    // it unlocks unlocked, and both still so once the file is read again.
    Properties record;
    record.Set("score", 4000000000u);
    record.Set("difficulty", std::string("trooper"));
    for (const char *key : {"partime", "secrets", "rank"}) record.Set(key, std::string("x"));
    SaveLevelStats("level1", record);
    store.Open(path);
    unsigned int score = 0;
    if (!GetLevelStats("level1").Get("score", score) || score != 4000000000u) abort();
    if (!IsFreeplayLevelDifficultyUnlocked("level2", "trooper")) abort();
    store.Open(std::string());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const std::string folder = (SetLogEnabled(false), LoadLevelList(), fuzzkit::Scratch("settings"));
    const std::string text(reinterpret_cast<const char *>(data), size);
    UserDefaultValue::Dictionary values;
    if (UserDefaults::Parse(text, values)) {
        const std::string written = UserDefaults::Serialize(values);
        UserDefaultValue::Dictionary again;
        if (!UserDefaults::Parse(written, again)) abort();
        if (UserDefaultValue::Dict(values) != UserDefaultValue::Dict(again)) abort();
        if (UserDefaults::Serialize(again) != written) abort();
    }
    const std::string path = folder + "/" + UserDefaults::kFileName;
    ReadAsTheGameDoes(path, text);
    fuzzkit::EmptyFolder(folder);
    return 0;
}
