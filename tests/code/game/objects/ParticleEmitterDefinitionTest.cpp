/*
 * Checks how a Lua table of emitter keys turns into a particle emitter definition: defaults,
 * number conversion, key tracks, diagnostics, the material lookup and copying. Nearly every test
 * goes through Parse, which evaluates the Lua text, fills a property bag from the table and runs
 * Preparse on a fresh definition. The fixture's log capture runs alongside, so a test can require
 * either an exact warning or complete silence. The last test leaves the inline tables behind and
 * puts the game's own effect script through the same steps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Engine/Application.h"
#include "Engine/ApplicationModule.h"
#include "Engine/Material.h"
#include "code/game/objects/ParticleEmitterDefinition.h"
#include "tests/code/game/objects/ParticleKit.h"

using particletest::Lines;

namespace {

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class EmitterDefinition : public particletest::ParticleTest {};

// Copies out the frame numbers in stored order, so that one comparison checks the frames and the
// sorting together.
std::vector<uint32_t> ColorFrames(const ParticleEmitterDefinition &d) {
    std::vector<uint32_t> out;
    for (const ParticleColorFrame &k : d.colorKeys) out.push_back(k.time);
    return out;
}

}  // namespace

TEST_F(EmitterDefinition, AnEmptyTableGivesTheDefaults) {
    // The loop holds a default-constructed definition to the same values as one parsed from an
    // empty table, so a default changed in just one of the two places fails here.
    for (const ParticleEmitterDefinition &d : {ParticleEmitterDefinition(), Parse("{}")}) {
        EXPECT_EQ(d.spawnCount, 1.0f);
        EXPECT_EQ(d.ParticleCount(), 1u);
        EXPECT_EQ(d.particleLife, 0.0f);
        EXPECT_EQ(d.gravity, 0.5f);
        EXPECT_EQ(d.loopCount, 0);
        EXPECT_EQ(d.spawnShape, 0u);
        EXPECT_EQ(d.maxInstancesActive, 0u);
        EXPECT_TRUE(d.materialName.empty());
        EXPECT_FALSE(d.material);
        EXPECT_TRUE(d.colorKeys.empty() && d.alphaKeys.empty() && d.scaleKeys.empty());
        // The counts are unsigned, so a sum of zero stands for three empty tracks.
        EXPECT_EQ(d.animData.colorKeyCount + d.animData.alphaKeyCount + d.animData.scaleKeyCount, 0u);
        EXPECT_FALSE(d.spawnTimeEven || d.scaleWithDistance || d.randomRotation);
    }
    // An absent key is normal and must not be reported; a warning here would show up for every
    // effect that leaves a key out.
    EXPECT_EQ(lines.All(), "");
}

TEST_F(EmitterDefinition, NumbersConvertToTheirIntegerFieldsWithinRange) {
    // One text feeds three fields: loops is what the signed loop count becomes, unsignedValue what
    // both unsigned fields become. Fractions are cut toward zero (-1.5 gives -1, 2.7 gives 2),
    // negatives become 0 in the unsigned fields, and 1e30 stops at the largest value of each type.
    // The lowest int is spelled -2147483647 - 1 because 2147483648 does not fit an int before the
    // minus sign is applied.
    struct Case {
        const char *value;
        int32_t loops;
        uint32_t unsignedValue;
    } cases[] = {
        {"-1", -1, 0},         {"-1.5", -1, 0},  {"2.7", 2, 2},   {"0", 0, 0},
        {"-3", -3, 0},         {"5.9", 5, 5},    {"7", 7, 7},     {"0.5", 0, 0},
        {"1e30", 2147483647, 0xffffffffu},       {"-1e30", -2147483647 - 1, 0},
        // Infinity and NaN never reach a definition: the bridge leaves them
        // out, so the fields keep their defaults.
        {"0/0", 0, 0},         {"1/0", 0, 0},
    };
    for (const Case &c : cases) {
        // The text is pasted into Lua source, so an entry such as 0/0 is computed by Lua and not
        // by C++.
        const std::string v = c.value;
        ParticleEmitterDefinition d =
            Parse("{ SpawnNumLoops = " + v + ", SpawnShape = " + v + ", MaxInstancesActive = " + v + " }");
        EXPECT_EQ(d.loopCount, c.loops) << v;
        EXPECT_EQ(d.spawnShape, c.unsignedValue) << v;
        EXPECT_EQ(d.maxInstancesActive, c.unsignedValue) << v;
    }
}

// Fractions round up, so 0.2 still gives one particle and 1.5 gives two, while zero and negative
// counts give none. The limit of 16384 comes from the indices: four vertices a particle make
// 65536, exactly what a 16-bit index can address.
TEST_F(EmitterDefinition, SpawnCountsBecomeAWholeCountWithinTheIndexLimit) {
    struct Case {
        const char *count;
        uint32_t particles;
    // Infinity and NaN are left out by the bridge: the default count of 1.
    } cases[] = {{"3", 3}, {"1.5", 2}, {"0.2", 1}, {"0", 0}, {"-4", 0}, {"0/0", 1}, {"1e9", 16384}, {"1/0", 1}};
    for (const Case &c : cases) EXPECT_EQ(Parse(std::string("{ SpawnCount = ") + c.count + " }").ParticleCount(), c.particles) << c.count;
}

// A key's time is a fraction of the particle's life, stored as a frame at 30 frames a second. With
// a life of 1, key 0.5 lands on frame 15 and key 1 on frame 30.
TEST_F(EmitterDefinition, KeysLandOnFramesOfTheLifeAndAreSorted) {
    // Written out of order, and with ParticleLife after the keys, so neither the sorting nor the
    // scaling may lean on the order of the text.
    ParticleEmitterDefinition d = Parse(
        "{ ColorKeys = { [1] = { r = 1, g = 0, b = 0 }, [0] = { r = 0, g = 1, b = 0 }, [0.5] = { r = 0, g = 0, b = 1 } },"
        "  ParticleLife = 1 }");
    EXPECT_EQ(ColorFrames(d), (std::vector<uint32_t>{0, 15, 30}));
    // Each key has a different channel set, which shows that the colours moved together with their
    // times when sorted.
    EXPECT_EQ(d.colorKeys[0].g, 1.0f);
    EXPECT_EQ(d.colorKeys[1].b, 1.0f);
    EXPECT_EQ(d.colorKeys[2].r, 1.0f);
    EXPECT_EQ(d.animData.colorKeyCount, 3u);

    // The same fractions with a life of 2 give twice the frames: 0.5 * 2 * 30 = 30 and 1 * 2 * 30
    // = 60.
    d = Parse("{ ParticleLife = 2, AlphaKeys = { [1] = 0, [0.5] = 1, [-2] = 0.25 }, ScaleKeys = { [0] = 4 } }");
    ASSERT_EQ(d.alphaKeys.size(), 3u);
    EXPECT_EQ(d.alphaKeys[0].time, 0u);  // a negative time lands on the birth
    EXPECT_EQ(d.alphaKeys[1].time, 30u);
    EXPECT_EQ(d.alphaKeys[2].time, 60u);
    EXPECT_EQ(d.animData.alphaKeyCount, 3u);
    EXPECT_EQ(d.animData.scaleKeyCount, 1u);

    d = Parse("{ AlphaKeys = { [0] = 1, [1] = 0 } }");  // no life: every key on frame 0
    EXPECT_EQ(d.alphaKeys[0].time + d.alphaKeys[1].time, 0u);
    EXPECT_EQ(lines.All(), "");
}

// A colour key with a bad or absent channel is kept, with 0 in that channel, unlike an entry that
// is no table at all, which is dropped.
TEST_F(EmitterDefinition, AColourChannelMissingIsZeroAndReported) {
    ParticleEmitterDefinition d = Parse("{ ParticleLife = 1, ColorKeys = { [0] = { r = 1, g = 0.5 } } }");
    ASSERT_EQ(d.colorKeys.size(), 1u);
    EXPECT_EQ(d.colorKeys[0].r, 1.0f);
    EXPECT_EQ(d.colorKeys[0].g, 0.5f);
    EXPECT_EQ(d.colorKeys[0].b, 0.0f);
    EXPECT_EQ(lines.Errors(), "ERROR: Missing required property 'b'\n");

    lines.Clear();
    // The first key lists its values by position, so r, g and b are all missing by name. In the
    // second, r is a string: it fails the cast and then counts as missing too. That makes 3 + 1 =
    // 4 missing lines and one cast warning.
    d = Parse("{ ColorKeys = { [0] = { 1, 1, 1 }, [1] = { r = 'red', g = 1, b = 1 } } }");
    ASSERT_EQ(d.colorKeys.size(), 2u);
    EXPECT_EQ(d.colorKeys[0].r + d.colorKeys[0].g + d.colorKeys[0].b, 0.0f);
    const std::string errors = lines.Errors();
    EXPECT_EQ(Lines::Count(errors, "ERROR: Missing required property '"), 4) << errors;
    EXPECT_EQ(Lines::Count(errors, "WARNING: PROPERTY 'r' failed to cast"), 1) << errors;
}

// A wrong type costs no more than the thing that has it: a bad track leaves that track empty, a
// bad entry leaves the other entries in place. Entries whose key is not a number, such as start or
// the string '0.5', are passed over without a warning.
TEST_F(EmitterDefinition, UnusableTracksAndEntriesAreReportedAndSkipped) {
    struct Case {
        const char *table;
        size_t colours, alphas, scales;
        const char *line;  // one line expected, or "" for none
    } cases[] = {
        {"{ ColorKeys = 'red' }", 0, 0, 0, "WARNING: PROPERTY 'ColorKeys' failed to cast\n"},
        {"{ AlphaKeys = 3 }", 0, 0, 0, "WARNING: PROPERTY 'AlphaKeys' failed to cast\n"},
        {"{ ScaleKeys = print }", 0, 0, 0, "WARNING: PROPERTY 'ScaleKeys' failed to cast\n"},
        {"{ AlphaKeys = { start = 1, [0] = 1 } }", 0, 1, 0, ""},
        {"{ ScaleKeys = { ['0.5'] = 2, [1] = 3 } }", 0, 0, 1, ""},
        {"{ AlphaKeys = { [0] = 'opaque', [1] = 0 } }", 0, 1, 0, "WARNING: AlphaKeys entry 0 is not a number, skipped\n"},
        {"{ ScaleKeys = { [0] = {}, [1] = 3 } }", 0, 0, 1, "WARNING: ScaleKeys entry 0 is not a number, skipped\n"},
        {"{ ColorKeys = { [0] = 1, [1] = { r = 1, g = 1, b = 1 } } }", 1, 0, 0,
         "WARNING: ColorKeys entry 0 is not a table, skipped\n"},
        {"{ SpawnTimeEven = 1 }", 0, 0, 0, "WARNING: PROPERTY 'SpawnTimeEven' failed to cast\n"},
        {"{ material = 5 }", 0, 0, 0, "WARNING: PROPERTY 'material' failed to cast\n"},
    };
    for (const Case &c : cases) {
        // The capture adds up over the whole test, so it is emptied before each row to make the
        // exact comparison below hold for that row alone.
        lines.Clear();
        ParticleEmitterDefinition d = Parse(c.table);
        EXPECT_EQ(d.colorKeys.size(), c.colours) << c.table;
        EXPECT_EQ(d.alphaKeys.size(), c.alphas) << c.table;
        EXPECT_EQ(d.scaleKeys.size(), c.scales) << c.table;
        EXPECT_EQ(d.animData.alphaKeyCount, c.alphas) << c.table;
        EXPECT_EQ(lines.Errors(), c.line) << c.table;
        // Holds for the row with SpawnTimeEven = 1 as well: a number is not taken for a boolean,
        // and the default stays.
        EXPECT_FALSE(d.spawnTimeEven);
    }
}

// The material is looked up by name once, during parsing. A definition parsed before the material
// is cached keeps its name but an empty pointer, and caching the material later does not fill it
// in.
TEST_F(EmitterDefinition, TheMaterialIsTheOneCachedWhenParsed) {
    // The lookup goes through the global application, so the test installs its own with a fresh
    // resource manager and puts the previous one back at the end.
    boost::shared_ptr<Application> saved = gApplication;
    gApplication.reset(new Application);
    ApplicationModule *module = new ApplicationModule;
    gApplication->SetActiveModule(module);

    ParticleEmitterDefinition early = Parse("{ material = 'spark' }");
    Properties p;
    p.Set("classname", "MaterialBlank");
    p.Set("name", "spark");
    boost::shared_ptr<Material> spark;
    module->GetResourceManager().CreateResource(spark, p);
    ASSERT_TRUE(spark);
    ParticleEmitterDefinition late = Parse("{ material = 'spark' }");

    EXPECT_EQ(early.materialName, "spark");
    EXPECT_FALSE(early.material);
    EXPECT_EQ(late.material, spark);
    gApplication = saved;
}

// Changes to a copied or assigned definition must not reach the source, since emitters made from
// one definition can alter their own keys.
TEST_F(EmitterDefinition, ACopyOwnsItsKeyArrays) {
    ParticleEmitterDefinition source = Parse("{ ParticleLife = 1, ScaleKeys = { [0] = 4, [1] = 8 } }");
    ParticleEmitterDefinition copy(source);
    copy.scaleKeys[0].value = 100.0f;
    copy.scaleKeys.push_back(ParticleFloatFrame{40, 1.0f});
    ParticleEmitterDefinition assigned;
    assigned = source;
    assigned.scaleKeys.clear();
    ASSERT_EQ(source.scaleKeys.size(), 2u);
    EXPECT_EQ(source.scaleKeys[0].value, 4.0f);
    // The third key pushed onto the copy is not counted: the counts in animData are set when
    // parsing and do not follow later changes to the vectors.
    EXPECT_EQ(copy.animData.scaleKeyCount, 2u);  // the record is copied as it is
}

// Needs TOLVANE_TEST_SOURCE_DIR to name the tests directory, since the script is found relative to
// it.
TEST_F(EmitterDefinition, EverySampleEffectParsesCleanly) {
    const char *tests = getenv("TOLVANE_TEST_SOURCE_DIR");
    ASSERT_TRUE(tests);
    const std::string file = std::string(tests) + "/../content/scripts/Emitters.lua";
    ASSERT_EQ(luaL_dofile(L, file.c_str()), 0) << lua_tostring(L, -1);
    luabind::object defs = luabind::globals(L)["EmitterDefinitions"];
    ASSERT_TRUE(ScriptUtil::IsTable(defs));
    std::vector<std::string> names;
    for (luabind::iterator it(defs), end; it != end; ++it) {
        // The bag is built by hand instead of through Parse because the name has to be read from
        // it too.
        Properties bag;
        ScriptUtil::PropertiesFromTable(bag, *it);
        std::string name;
        ASSERT_TRUE(bag.Get<std::string>("name", name));
        names.push_back(name);
        ParticleEmitterDefinition d;
        d.Preparse(bag);
        EXPECT_GT(d.ParticleCount(), 0u) << name;
        EXPECT_GT(d.particleLife, 0.0f) << name;
        EXPECT_FALSE(d.materialName.empty()) << name;
        // The log is not cleared between effects, so the first name reported is the one at fault;
        // those after it repeat the same lines.
        EXPECT_EQ(lines.All(), "") << name;
    }
    // Effects that must be present by name, so that removing or renaming one in the script fails
    // here.
    for (const char *needed : {"blood_splatter_01", "blood_splatter_02", "blood_head_shot_01", "blood_head_shot_02",
                               "blood_gib_01", "imp_trail_01", "zazuvera_attack_01", "vurazezuro_trail_01",
                               "vazireru_attack_01", "muzzle_spark_01", "explosion_01", "debris_hit_01"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), needed), names.end()) << needed;
    }
}
