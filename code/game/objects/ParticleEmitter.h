#pragma once
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "Engine/VertexFormats.h"
#include "Game/GameObject.h"
#include "Math/Vector3.h"
#include "code/game/objects/ParticleAnimPlayer.h"
#include "code/game/objects/ParticleEmitterDefinition.h"

// One particle of an emitter.
struct Particle {
    explicit Particle(const ParticleAnimData *data) : player(data) {}

    bool alive = false;
    bool endless = false;
    int32_t livesLeft = 0;
    Vector3 position;
    Vector3 velocity;
    float r = 0.0f, g = 0.0f, b = 0.0f;
    float scale = 0.0f;
    float alpha = 0.0f;
    float life = 0.0f;
    float birth = 0.0f;
    float rotation = 0.0f;
    ParticleAnimPlayer player;
};

// Plays one particle effect: a fixed set of particles with a schedule of
// births and lives, moved once per tick and drawn as camera-facing quads
// with one material. Follows a parent object by name when given one, and
// releases itself when nothing is left to show or the parent is gone.
class ParticleEmitter : public GameObject {
public:
    // "ParticleEmitterDefinition" (a definition value) or the definition's
    // keys in the bag itself; "parent", or "tx", "ty", "tz".
    explicit ParticleEmitter(Properties &props);
    // What one particle holds: itself, its quad's vertices and indices.
    static constexpr size_t kParticleBytes = sizeof(Particle) + 4 * sizeof(VertexPosClrTex) + 6 * sizeof(uint16_t);
    ~ParticleEmitter() override;

    void OnDraw() override;
    void OnFrameTick() override;
    void OnTickEnabled() override;
    boost::shared_ptr<Material> GetMaterial() override { return material; }

    // Attaches to the live object of that name; an empty name does nothing.
    void SetParentName(const std::string &parent);

    void OnParentTickDisabled(Properties &) { DisableTick(); }
    void OnParentTickEnabled(Properties &) { EnableTick(); }
    void OnParentDrawDisabled(Properties &) { DisableDraw(); }
    void OnParentDrawEnabled(Properties &) { EnableDraw(); }

    // The four vertices' colour of a live particle: R lowest, A highest.
    static uint32_t PackColor(float r, float g, float b, float a);

    std::string parentName;
    boost::weak_ptr<GameObject> parent;
    ParticleEmitterDefinition definition;
    boost::shared_ptr<Material> material;
    std::vector<Particle> particles;
    std::vector<VertexPosClrTex> vertices;
    std::vector<uint16_t> indices;
    int liveCount;
    double spawnStart;
    float spawnInterval;

private:
    bool ParentGone() const { return !parentName.empty() && parent.expired(); }
    void ScaleWithDistance();
    void SpawnParticles();
    bool SpawnParticle(unsigned int index, double time, bool spread);
    void TickParticles(double now);
    void SetParticleSpawnPosition(unsigned int index);
    void GenerateDiscXY(unsigned int index);
    void GenerateDiscXZ(unsigned int index);
    void GenerateDiscYZ(unsigned int index);
    void GenerateSphere(unsigned int index) {}
    void GenerateRandom(unsigned int index);
    void GenerateFixed(unsigned int index);
    float DiscAngle(unsigned int index) const;
    void AddRandomVelocity(Vector3 &velocity) const;
};
