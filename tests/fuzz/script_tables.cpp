// Builds the tables that scripts hand the game from the fuzzer's bytes, as
// three script files: Levels.lua (Levels and Skies), Challenges.lua (its
// challenges and ScoringConfig) and a level script (the globals the game
// reads, the tables its commands take, its calls of Levels_Find). Rows are
// of any type, keys missing and extra, numbers huge or not finite, texts
// long, tables in cycles and behind metatables that fail. The game reads
// them as it does at start and in play, and what it kept must hold to the
// rules its readers promise.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <luabind/luabind.hpp>
#include <lua.hpp>

#include "Engine/Properties.h"
#include "Game/ScriptUtil.h"
#include "ScratchFolder.h"
#include "Util/Log.h"
#include "code/game/challenge/ChallengeHooks.h"
#include "code/game/challenge/ChallengeManager.h"
#include "code/game/level/LevelList.h"
#include "code/game/objects/ParticleEmitterDefinition.h"
#include "code/game/player/ScriptNumbers.h"
#include "code/game/save/StatsTracker.h"
#include "code/game/script/TolvaneGameScript.h"
#include "kit/MemoryFiles.h"

namespace {

// Some of these match files added for each input, such as level1 and pic1; others, such as
// level99, match none, so a row can name content that exists or content that doesn't.
const char *const kNames[] = {"level1", "level2", "bonus1", "mainmenu", "Startup", "sky1", "sky2", "pic1",
                              "sky1.pvr", "pic1.pvr", "cadet", "trooper", "elite", "", "a b", "../level1",
                              "level1\\0x", "Enter", "level99", "LEVEL1", "x.pvr", "sky2.pvr"};
// Table() writes these bare before an equals sign, so each must be a Lua identifier and no
// reserved word, or the whole script fails to compile.
const char *const kKeys[] = {
    "name", "title", "sky", "picture", "bonus", "checkpoints", "description", "thumbnailmat", "level", "skylevel",
    "difficulty", "checkpointA", "checkpointB", "targetScore", "targetMultiplier", "targetTime", "targetItemsTaken",
    "targetDamageTaken", "targetAccuracy", "targetKills", "targetSecretsTaken", "EnterLevel", "IsChallengeFailed",
    "IsWonAtEndOfLevel", "MakeSubtitle", "PointsForDamageDelivered", "PointsForMonstersKilled",
    "PointsForDamageTaken", "PointsForItemsTaken", "PointsForSecretsTaken", "PointsForTimesGrabbed", "MaxMultiplier",
    "KillsPerMultiplier", "SpawnCount", "SpawnNumLoops", "ParticleLife", "ColorKeys", "AlphaKeys", "ScaleKeys",
    "SpawnShape", "MaxInstancesActive", "material", "extra", "__index", "sky1", "sky2"};
// These are pasted into the scripts as Lua source. Infinity and NaN are written as divisions,
// since Lua has no literal for them.
const char *const kNumbers[] = {"0",          "1",           "-1",          "0.5",    "2.5",        "3",
                                "999",        "1000",        "65535",       "2147483647", "2147483648", "4294967295",
                                "1e38",       "3.4e38",      "-3.4e38",     "1e39",   "(1/0)",      "(-1/0)",
                                "(0/0)",      "1e-45",       "-0.0",        "16777217", "-2147483649", "1e30"};
// The level script's globals that the game reads.
const char *const kGlobals[] = {"AmmoFloorShells", "AmmoFloorBullets", "SlashKickMinX", "CameraOvershootScalePerFrame",
                                "StartLevel", "Emitter", "Weapon", "EnterCull"};

// kFiles is the count of scripts: it sizes the per-file arrays and bounds the byte that picks a
// file, so a new script goes before it.
enum File { kLevels, kChallenges, kLevel, kFiles };

// The modulus makes any byte a valid index: 25 into the 22 entries of kNames gives entry 3,
// mainmenu. Adding an entry therefore changes what existing inputs mean.
template <size_t N>
const char *Pick(const char *const (&list)[N], uint8_t b) {
    return list[b % N];
}

// Lua source from bytes: every read past the end gives 0, so any input
// makes a whole program. The bytes are read in written order, one statement
// at a time (never two reads in one expression, whose order the compiler
// picks), so an input makes the same program in every build.
class Maker {
public:
    Maker(const uint8_t *data, size_t size) : p_(data), end_(data + size) {}

    bool More() const { return p_ < end_; }
    uint8_t Byte() { return p_ < end_ ? *p_++ : 0; }

    // Each byte becomes a decimal escape, so quotes, line ends and zero bytes can't break the
    // literal: a1 becomes \97\49. Digits must be escaped too, since a bare one after a short
    // escape would be read as part of it.
    std::string Quoted(const std::string &text) {
        std::string out = "\"";
        for (unsigned char c : text) {
            char esc[8];
            snprintf(esc, sizeof esc, "\\%u", unsigned(c));
            out += esc;
        }
        return out + "\"";
    }

    std::string Number() {
        // About two numbers in three come from the list; the rest are any float, built from its
        // four bytes with the highest first, so 3F 80 00 00 gives 1.
        if (Byte() % 3) return Pick(kNumbers, Byte());
        uint32_t bits = 0;
        for (int i = 0; i < 4; ++i) bits = bits << 8 | Byte();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        // printf would write these as nan or inf, which Lua would read as the names of unset
        // globals, that is, as nil.
        if (std::isnan(f)) return "(0/0)";
        if (std::isinf(f)) return f > 0 ? "(1/0)" : "(-1/0)";
        char text[48];
        // Nine significant digits are enough to bring back the same float.
        snprintf(text, sizeof text, "%.9g", double(f));
        return text;
    }

    std::string Table(File file, int depth) {
        std::string out = "{";
        const int n = Byte() % 9;
        for (int i = 0; i < n; ++i) {
            switch (Byte() % 5) {
                case 0: break;
                case 1:
                case 2: out += std::string(Pick(kKeys, Byte())) + " = "; break;
                case 3: out += "[" + Number() + "] = "; break;
                // The key may come out as nil or NaN, which Lua refuses when it builds the table;
                // the script then stops there, with its earlier statements already done.
                default: out += "[" + Value(file, depth + 1) + "] = "; break;
            }
            out += Value(file, depth + 1);
            out += ", ";
        }
        return out + "}";
    }

    // Two things end the recursion: from depth 4 on, tables are written empty and functions return
    // nil, and once the bytes run out, each zero read picks nil.
    std::string Value(File file, int depth) {
        switch (Byte() % 13) {
            case 0: return "nil";
            case 1: return Byte() % 2 ? "true" : "false";
            case 2:
            case 3: return Number();
            case 4:
            case 5: return Quoted(Pick(kNames, Byte()));
            case 6: {
                std::string text(Byte() % 48, '\0');
                for (char &c : text) c = char(Byte());
                return Quoted(text);
            }
            case 7: {
                // Mostly up to 4 KB, past a row's cap; now and then up to
                // 128 KB, past every cap on a table or a line.
                unsigned n = Byte();
                n = n << 8 | Byte();
                // 0x1234 is 4660, which wraps to 52 repeats; 0xF000 gives 32 and 0xFFFF gives
                // 131072. Repeating at run time keeps the source short, and the added x gives even
                // the empty name a byte per repeat.
                n = n >= 0xF000u ? (n - 0xF000u + 1u) * 32u : n % 4608u;
                const std::string text = Quoted(Pick(kNames, Byte()));
                return "string.rep(" + text + " .. 'x', " + std::to_string(n) + ")";
            }
            case 8:
            case 9: return depth < 4 ? Table(file, depth) : "{}";
            // Tables are numbered from 1 in T, so this names one made by an earlier statement, or
            // T itself while there is none.
            case 10: return tables_[file] ? "T[" + std::to_string(1 + Byte() % tables_[file]) + "]" : "T";
            case 11:
                // One function raises an error, one reads a field of its argument, and the other
                // half return a made value, often of a type the caller doesn't expect.
                switch (Byte() % 4) {
                    case 0: return "function() error('planted') end";
                    case 1: return "function(info) return info and info.kills end";
                    default: return "function() return " + (depth < 4 ? Value(file, depth + 1) : "nil") + " end";
                }
            default:
                switch (Byte() % 5) {
                    case 0: return "coroutine.create(function() end)";
                    case 1: return "newproxy(true)";
                    case 2: return "print";
                    case 3: return "T";
                    default: return "_G";
                }
        }
    }

    // A metatable whose every event fails, or one that leads to another table.
    std::string Metatable(File file) {
        // Depth 3 leaves room for one more level of nesting. The first value is read in its own
        // statement to keep the byte order fixed.
        if (Byte() % 2) {
            const std::string index = Value(file, 3);
            return "{__index = " + index + ", __newindex = " + Value(file, 3) + "}";
        }
        // The __metatable field also locks the table: a second setmetatable on it is an error,
        // which stops the script.
        return "{__index = function() error('planted') end, __newindex = function() error('planted') end, "
               "__len = function() error('planted') end, __metatable = false}";
    }

    // Adds one statement to one script. Bytes choose the file, then a table made earlier in it,
    // then the kind: half of the kinds build, link or spoil tables, and the other half hand a
    // value to what the game reads.
    void Statement() {
        const File file = File(Byte() % kFiles);
        std::string &out = text_[file];
        const int t = tables_[file];
        const std::string some = t ? "T[" + std::to_string(1 + Byte() % t) + "]" : std::string("T");
        switch (Byte() % 10) {
            case 0:
            case 1:
                out += "T[" + std::to_string(t + 1) + "] = " + Table(file, 1) + "\n";
                // Counted after its text is made, so the table's own values can't name an entry
                // that doesn't exist yet.
                ++tables_[file];
                return;
            case 2:
                // Links make cycles; rawset passes by a failing metatable.
                out += "rawset(" + some + ", ";
                out += Byte() % 2 ? Quoted(Pick(kKeys, Byte())) : Number();
                out += ", " + Value(file, 2) + ")\n";
                return;
            case 3: out += "setmetatable(" + some + ", " + Metatable(file) + ")\n"; return;
            case 4:
                // The error stops the script when it runs, not when it compiles, so the statements
                // before it still count and those after it are lost.
                if (Byte() % 16 == 0) out += "error('stops here')\n";
                else out += "collectgarbage()\n";
                return;
            default: break;
        }
        // Read for every file though one case uses it; moving it would change the program an input
        // makes.
        const bool first = Byte() % 2;
        switch (file) {
            case kLevels:
                if (Byte() % 3 == 0) {
                    // Rows run from 1 to 70. The type test matters because Levels may be unset or
                    // hold any value, and rawset on a non-table would stop the script.
                    out += "if type(Levels) == 'table' then rawset(Levels, " + std::to_string(Byte() % 70 + 1);
                    out += ", " + Value(file, 1) + ") end\n";
                } else
                    out += std::string(first ? "Levels" : "Skies") + " = " + Value(file, 1) + "\n";
                return;
            case kChallenges:
                if (Byte() % 4 == 0) out += "ScoringConfig = " + Value(file, 1) + "\n";
                else out += "challenge:AddChallenge(" + Value(file, 1) + ")\n";
                return;
            default:
                if (Byte() % 4 == 0)
                    out += "found = Levels_Find(" + Value(file, 2) + ")\n";
                else {
                    // The name's byte is taken in a statement of its own, ahead of the value's
                    // bytes.
                    out += std::string(Pick(kGlobals, Byte())) + " = ";
                    out += Value(file, 1) + "\n";
                }
                return;
        }
    }

    const std::string &Text(File file) const { return text_[file]; }

private:
    const uint8_t *p_, *end_;
    // T is local to each script, so one script can't reach another's tables, and the counts below
    // are kept per file.
    std::string text_[kFiles] = {"local T = {}\n", "local T = {}\n", "local T = {}\n"};
    int tables_[kFiles] = {};
};

// The least the challenge manager needs around it: no player, and a fixed difficulty that is also
// in kNames, so a row can match it.
class Hooks : public ChallengeHooks {
public:
    StatsTracker &GetStats() override { return stats; }
    const std::string &GetDifficulty() const override { return difficulty; }
    boost::weak_ptr<GameObject> GetPlayer() const override { return boost::weak_ptr<GameObject>(); }
    EventHost<Properties> &GetGameEvents() override { return events; }

    StatsTracker stats;
    std::string difficulty = "trooper";
    EventHost<Properties> events{"game"};
};

// Accepts 1 to 64 ASCII letters, digits and underscores, which rules out paths such as ../level1
// and names with a dot or a space.
bool SafeName(const std::string &name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

// What the list promises whatever its file held.
void CheckLevelList(bool loaded) {
    if (loaded != (LevelCount() > 0)) abort();
    if (LevelCount() > LevelList::kMaxLevels || SkyCount() > LevelList::kMaxSkies) abort();
    if (CampaignLevelCount() + BonusLevelCount() != LevelCount()) abort();
    std::set<std::string> names;
    // Comparing addresses also proves the names unique: of two skies with one name, FindSky could
    // return just one.
    for (int i = 0; i < SkyCount(); ++i)
        if (!SafeName(ListedSky(i).name) || FindSky(ListedSky(i).name) != &ListedSky(i)) abort();
    for (int i = 0; i < LevelCount(); ++i) {
        const LevelListRow &row = ListedLevel(i);
        if (!SafeName(row.name) || !SafeName(row.picture) || row.name == "mainmenu" || row.title.empty()) abort();
        if (!names.insert(row.name).second || FindLevel(row.name) != &row) abort();
        // Campaign levels come first, then bonus levels: with three campaign levels, rows 0 to 2
        // are campaign and the rest bonus.
        if (row.bonus != (i >= CampaignLevelCount())) abort();
        if (row.checkpoints < 1 || row.checkpoints > LevelList::kMaxCheckpoints) abort();
        if (!row.sky.empty() && !FindSky(row.sky)) abort();
        const LevelListRow *next = NextLevel(row.name);
        // With three campaign levels, row 1 leads to row 2 and row 2 to nothing; a bonus level
        // leads nowhere.
        if (row.bonus ? next != nullptr : next != (i + 1 < CampaignLevelCount() ? &ListedLevel(i + 1) : nullptr))
            abort();
        // With no campaign level the right side is -1, so no row may claim to be the last.
        if (IsLastCampaignLevel(row.name) != (i == CampaignLevelCount() - 1)) abort();
    }
}

// Reads what a level's commands and the loader read of its globals.
void ReadLevelGlobals(TolvaneGameScript &script) {
    for (const char *name : kGlobals) {
        float number = 0.0f;
        // A global that isn't read leaves the 0 set above, so the next call gets a finite number
        // either way.
        if (script.GetGlobal(name, number) && !std::isfinite(number)) abort();
        (void)ScriptAmountFromNumber(number);
        std::string text;
        script.GetGlobal(name, text);
        const luabind::object value = script.GetGlobal(name);
        // A value must pass AdmitTable before its fields are read; the steps below run on admitted
        // tables.
        if (!ScriptUtil::IsTable(value) || !script.AdmitTable("Fuzz", value)) continue;
        script.AdmitWeapon("GiveWeapon", value);
        Properties bag;
        ScriptUtil::PropertiesFromTable(bag, value);
        // The bag is asked for every key a script can write by name, whatever its value's type,
        // and a number it yields must be finite.
        for (const char *key : kKeys) {
            float f = 0.0f;
            if (bag.Get(key, f) && !std::isfinite(f)) abort();
        }
        ParticleEmitterDefinition emitter;
        emitter.Preparse(bag);
        (void)emitter.ParticleCount();
    }
}

void PlayChallenges(Challenge::Manager &manager, TolvaneGameScript &level) {
    manager.ConfigureChallenges();
    if (manager.GetNumTotal() > int(Challenge::kMaxChallenges)) abort();
    // Eight challenges at most are played, to bound the time one input takes.
    const int count = std::min(manager.GetNumTotal(), 8);
    for (int i = 0; i < count; ++i) {
        manager.SetActiveChallengeIndex(i);
        manager.ActiveChallengeEnterLevel(level.GetLuaVM());
        manager.Tick();
        manager.IsActiveChallengeFailed();
        // Marking a won challenge complete gives the save below a result to hold.
        if (manager.IsActiveChallengeWonAtEndOfLevel()) manager.activeChallenge->SetComplete(true);
        manager.UpdateActiveChallengeSubtitle();
        manager.ClearActiveChallenge();
    }
    // Once for them all: each save waits for the disk.
    manager.Save();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const std::string folder = (SetLogEnabled(false), fuzzkit::Scratch("tables"));
    Maker maker(data, size);
    // At most 96 statements are made. An empty input makes none, and the game then gets three
    // scripts that hold just their local T.
    for (int i = 0; i < 96 && maker.More(); ++i) maker.Statement();

    // To see what an input makes: TOLVANE_FUZZ_SHOW=1 prints the three scripts.
    static const bool show = getenv("TOLVANE_FUZZ_SHOW") != nullptr;
    if (show)
        fprintf(stderr, "-- Levels.lua\n%s-- Challenges.lua\n%s-- level script\n%s", maker.Text(kLevels).c_str(),
                maker.Text(kChallenges).c_str(), maker.Text(kLevel).c_str());

    testkit::MemoryFiles files;
    files.SetBasePath(folder + "/");
    // What the content holds: levels, pictures and skies by these names.
    for (const char *name : {"level1.lua", "level1.map", "level2.lua", "level2.map", "bonus1.lua", "bonus1.map",
                             "mainmenu.lua", "mainmenu.map", "Startup.lua", "pic1.pvr", "sky1.pvr", "sky2.pvr"})
        files.Add(name, std::string("-"));
    files.Add("Levels.lua", maker.Text(kLevels));
    files.Add("Challenges.lua", maker.Text(kChallenges));
    files.Add("fuzzlevel.lua", maker.Text(kLevel));
    // Emptied for each input, so results saved by an earlier one can't change this one and a
    // failure repeats from its input alone.
    fuzzkit::EmptyFolder(folder);

    CheckLevelList(LevelList::Load());
    {
        TolvaneGameScript level;
        level.LoadModule("fuzzlevel");
        ReadLevelGlobals(level);
        // Declared before the managers that refer to it, so it is destroyed after them.
        Hooks hooks;
        Challenge::Manager manager(hooks);
        PlayChallenges(manager, level);
        std::vector<const Challenge::Challenge *> played;
        manager.GetChallenges(played);
        // The results read back as they were saved.
        if (!played.empty()) {
            // This manager configures itself after the first has saved, so it meets the saved
            // results; the number of challenges must come out the same.
            Challenge::Manager again(hooks);
            again.ConfigureChallenges();
            std::vector<const Challenge::Challenge *> read;
            again.GetChallenges(read);
            if (read.size() != played.size()) abort();
        }
        if (show)
            fprintf(stderr, "-- read: %d levels (%d campaign), %d skies, %zu challenges\n", LevelCount(),
                    CampaignLevelCount(), SkyCount(), played.size());
    }
    return 0;
}
