/*
 * Turns a script's property bag into the value that describes one particle effect. Preparse starts
 * from the constructor's defaults, copies the plain settings, then hands each key table to its
 * track parser, and records the track lengths last. The three track parsers share one table walk,
 * which filters entries, and each sorts its track afterwards because Lua gives no order. Script
 * numbers meant as integers pass through the two clamping conversions at every step.
 */
#include "code/game/objects/ParticleEmitterDefinition.h"

#include <lua.hpp>
#include <luabind/luabind.hpp>

#include <algorithm>
#include <cmath>

#include "Engine/Application.h"
#include "Engine/Material.h"
#include "Engine/Properties.h"
#include "Game/ScriptUtil.h"
#include "Util/Log.h"

namespace {

bool IsParticleColorTimeLess(const ParticleColorFrame &a, const ParticleColorFrame &b) { return a.time < b.time; }
bool IsParticleFloatTimeLess(const ParticleFloatFrame &a, const ParticleFloatFrame &b) { return a.time < b.time; }

// A key's frame: t x life x 30, in single precision and in that order.
uint32_t KeyFrame(float t, float life) { return ParticleFloatToUnsigned(t * life * 30.0f); }

// Calls visit(t, L) with the entry's value on top of the stack for every
// entry of table whose key is a number; other keys are skipped silently.
// A value that is not a table prints the cast line for trackKey instead.
template <class Visit>
void WalkTrack(const luabind::object &table, const char *trackKey, Visit visit) {
    // The visitor must leave the Lua stack as it found it, since lua_next needs the current key
    // directly under the value.
    lua_State *L = table.interpreter();
    if (!L || !ScriptUtil::IsTable(table)) {
        Log(kLogError, "WARNING: PROPERTY '%s' failed to cast\n", trackKey);
        return;
    }
    // lua_next directly: keys are never converted in place.
    table.push(L);
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
        // The type test looks at the key's real type, so a string key such as "0.5" is skipped
        // although Lua could convert it.
        if (lua_type(L, -2) == LUA_TNUMBER) visit(float(lua_tonumber(L, -2)), L);
        // Pops the value but keeps the key, from which lua_next finds the following entry.
        lua_pop(L, 1);
    }
    // The last lua_next has already popped its key, so the table is all that remains to remove.
    lua_pop(L, 1);
}

void ParseFloatTrack(std::vector<ParticleFloatFrame> &keys, const luabind::object &table, const char *trackKey,
                     float life) {
    WalkTrack(table, trackKey, [&](float t, lua_State *L) {
        if (lua_type(L, -1) != LUA_TNUMBER) {
            Log(kLogError, "WARNING: %s entry %g is not a number, skipped\n", trackKey, double(t));
            return;
        }
        // With a life of 2 seconds, a key at t 0.5 lands on frame 0.5 x 2 x 30 = 30. A life of 0
        // puts the whole track on frame 0.
        keys.push_back(ParticleFloatFrame{KeyFrame(t, life), float(lua_tonumber(L, -1))});
    });
    // Keys cut to the same frame, such as 15.0 and 15.3, compare equal and may end up in either
    // order.
    std::sort(keys.begin(), keys.end(), IsParticleFloatTimeLess);
}

}  // namespace

uint32_t ParticleFloatToUnsigned(float value) {
    if (!(value > 0.0f)) return 0;  // NaN too
    // The bound is 2 to the 32nd, which a float holds exactly. Casting a value at or above it
    // would be undefined, so it is clamped first.
    if (value >= 4294967296.0f) return 0xffffffffu;
    return uint32_t(value);
}

int32_t ParticleFloatToInt(float value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0f) return 2147483647;
    // Written as a subtraction because 2147483648 does not fit an int literal.
    if (value <= -2147483648.0f) return -2147483647 - 1;
    return int32_t(value);
}

ParticleEmitterDefinition::ParticleEmitterDefinition()
    : spawnCount(1.0f),
      spawnDuration(0.0f),
      spawnDelay(0.0f),
      loopCount(0),
      particleLife(0.0f),
      gravity(0.5f),
      spawnTimeEven(false),
      scaleWithDistance(false),
      randomRotation(false),
      spawnShape(0),
      maxInstancesActive(0) {}

// A count of 2.3 gives 3 particles and 0.2 gives 1. At the cap of 16384, four vertices each make
// 65536, so the highest index is 65535.
uint32_t ParticleEmitterDefinition::ParticleCount() const {
    // Counted up, as the schedule counts every whole number below the count.
    float whole = std::ceil(spawnCount);
    if (!(whole > 0.0f)) return 0;
    if (whole >= float(kMaxParticles)) return kMaxParticles;
    return uint32_t(whole);
}

void ParticleEmitterDefinition::Preparse(Properties &props) {
    *this = ParticleEmitterDefinition();

    props.Get<float>("SpawnCount", spawnCount);
    props.Get<std::string>("material", materialName);
    // Without a name or a running application the material stays empty, as the reset left it.
    if (!materialName.empty() && gApplication) gApplication->GetResource(materialName, material);
    props.Get<float>("SpawnDuration", spawnDuration);
    props.Get<float>("SpawnDelay", spawnDelay);
    float number = 0.0f;
    // Read as a float and clamped, so a negative loop count keeps its sign, while the unsigned
    // settings below turn negatives into 0.
    if (props.Get<float>("SpawnNumLoops", number)) loopCount = ParticleFloatToInt(number);
    // Before the tracks: their frames depend on it.
    props.Get<float>("ParticleLife", particleLife);
    props.Get<bool>("SpawnTimeEven", spawnTimeEven);

    luabind::object track;
    if (props.Get<luabind::object>("ColorKeys", track)) ParseColorKeys(track);
    if (props.Get<luabind::object>("AlphaKeys", track)) ParseAlphaKeys(track);
    if (props.Get<luabind::object>("ScaleKeys", track)) ParseScaleKeys(track);

    props.Get<float>("Gravity", gravity);
    if (props.Get<float>("SpawnShape", number)) spawnShape = ParticleFloatToUnsigned(number);
    props.Get<float>("VelocityX", velocity.x);
    props.Get<float>("VelocityY", velocity.y);
    props.Get<float>("VelocityZ", velocity.z);
    props.Get<float>("SpawnRadiusX", spawnRadius.x);
    props.Get<float>("SpawnRadiusY", spawnRadius.y);
    props.Get<float>("SpawnRadiusZ", spawnRadius.z);
    props.Get<float>("SpawnOffsetX", spawnOffset.x);
    props.Get<float>("SpawnOffsetY", spawnOffset.y);
    props.Get<float>("SpawnOffsetZ", spawnOffset.z);
    props.Get<float>("RandomOffsetX", randomOffset.x);
    props.Get<float>("RandomOffsetY", randomOffset.y);
    props.Get<float>("RandomOffsetZ", randomOffset.z);
    props.Get<float>("RandomVelocityX", randomVelocity.x);
    props.Get<float>("RandomVelocityY", randomVelocity.y);
    props.Get<float>("RandomVelocityZ", randomVelocity.z);
    props.Get<bool>("ScaleWithDistance", scaleWithDistance);
    props.Get<bool>("RandomRotation", randomRotation);
    if (props.Get<float>("MaxInstancesActive", number)) maxInstancesActive = ParticleFloatToUnsigned(number);

    // Only the counts are filled in. The key pointers stay null from the reset, because the
    // vectors move whenever this value is copied; the owner of the final copy must set them before
    // the tracks are walked. Calling a track parser on its own does not update these counts.
    animData.colorKeyCount = uint32_t(colorKeys.size());
    animData.alphaKeyCount = uint32_t(alphaKeys.size());
    animData.scaleKeyCount = uint32_t(scaleKeys.size());
}

// Uses the current particleLife to place keys, so that must be set before the call. Keys are added
// to those already in the track, and the whole track is sorted again.
void ParticleEmitterDefinition::ParseColorKeys(const luabind::object &table) {
    WalkTrack(table, "ColorKeys", [&](float t, lua_State *L) {
        if (lua_type(L, -1) != LUA_TTABLE) {
            Log(kLogError, "WARNING: ColorKeys entry %g is not a table, skipped\n", double(t));
            return;
        }
        Properties channels;
        ScriptUtil::PropertiesFromTable(channels, luabind::object(luabind::from_stack(L, -1)));
        // The channels start at 0 before the reads below.
        ParticleColorFrame key{KeyFrame(t, particleLife), 0.0f, 0.0f, 0.0f};
        channels.GetRequired<float>("r", key.r);
        channels.GetRequired<float>("g", key.g);
        channels.GetRequired<float>("b", key.b);
        colorKeys.push_back(key);
    });
    std::sort(colorKeys.begin(), colorKeys.end(), IsParticleColorTimeLess);
}

void ParticleEmitterDefinition::ParseAlphaKeys(const luabind::object &table) {
    ParseFloatTrack(alphaKeys, table, "AlphaKeys", particleLife);
}

void ParticleEmitterDefinition::ParseScaleKeys(const luabind::object &table) {
    ParseFloatTrack(scaleKeys, table, "ScaleKeys", particleLife);
}
