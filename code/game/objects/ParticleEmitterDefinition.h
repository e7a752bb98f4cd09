#pragma once
#include <boost/shared_ptr.hpp>
#include <luabind/object.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "Math/Vector3.h"

class Material;
class Properties;

// One colour key: frames at 30 a second from the particle's birth.
struct ParticleColorFrame {
    uint32_t time;
    float r, g, b;
};

// One alpha or scale key.
struct ParticleFloatFrame {
    uint32_t time;
    float value;
};

// The key tracks a ParticleAnimPlayer walks. The pointers belong to whoever
// owns the arrays; a copied definition keeps its source's until its owner
// points them at its own.
struct ParticleAnimData {
    uint32_t colorKeyCount = 0;
    uint32_t alphaKeyCount = 0;
    uint32_t scaleKeyCount = 0;
    const ParticleColorFrame *colorKeys = nullptr;
    const ParticleFloatFrame *alphaKeys = nullptr;
    const ParticleFloatFrame *scaleKeys = nullptr;
};

// Spawn shapes: how a particle's velocity is chosen at birth.
enum ParticleSpawnShape : uint32_t {
    kSpawnShapeDiscXY = 0,
    kSpawnShapeDiscXZ = 1,
    kSpawnShapeDiscYZ = 2,
    kSpawnShapeSphere = 3,
    kSpawnShapeRandom = 4,
    kSpawnShapeFixed = 5,
};

// The parsed description of one particle effect; a value type that every
// emitter copies whole.
class ParticleEmitterDefinition {
public:
    ParticleEmitterDefinition();

    // Resets to the defaults, then reads the bag's definition keys. Any
    // entry the parse cannot use is reported and skipped.
    void Preparse(Properties &props);
    // Append one script table's keys to a track and keep it ordered by time.
    void ParseColorKeys(const luabind::object &table);
    void ParseAlphaKeys(const luabind::object &table);
    void ParseScaleKeys(const luabind::object &table);

    // The number of particles an emitter of this definition holds: the
    // spawn count taken up to a whole number, 0 for a negative or NaN count,
    // at most what 16-bit indices can address.
    uint32_t ParticleCount() const;

    static const uint32_t kMaxParticles = 16384;

    std::string materialName;
    boost::shared_ptr<Material> material;
    float spawnCount;
    float spawnDuration;
    float spawnDelay;
    int32_t loopCount;
    float particleLife;
    float gravity;
    bool spawnTimeEven;
    bool scaleWithDistance;
    bool randomRotation;
    std::vector<ParticleColorFrame> colorKeys;
    std::vector<ParticleFloatFrame> alphaKeys;
    std::vector<ParticleFloatFrame> scaleKeys;
    ParticleAnimData animData;
    Vector3 velocity;
    Vector3 randomVelocity;
    Vector3 spawnOffset;
    Vector3 spawnRadius;
    Vector3 randomOffset;
    uint32_t spawnShape;
    uint32_t maxInstancesActive;
};

// Conversions from script numbers that stay defined for any input: NaN and
// negatives give 0, values past the range give its end; fractions are cut.
uint32_t ParticleFloatToUnsigned(float value);
int32_t ParticleFloatToInt(float value);
