/*
 * Runs a fixed set of particles as camera-facing quads. The constructor settles the definition,
 * parent and distance scaling, then sizes the buffers and spawns; each tick ages and moves the
 * live particles, rebuilds their quads and starts new lives for those that ended, and OnDraw sends
 * the buffers to OpenGL ES. Birth and life are in seconds of the game clock, while motion and key
 * tracks advance once per tick. The emitter releases itself when its parent is gone or no particle
 * is live or waiting.
 */
#include "code/game/objects/ParticleEmitter.h"

#include <GLES/gl.h>

#include <cmath>
#include <cstddef>
#include <cstring>

#include "Engine/Camera.h"
#include "Engine/GameInterface.h"
#include "Engine/Material.h"
#include "Game/GameObjectManager.h"
#include "Math/MathDefs.h"
#include "Math/Quat.h"
#include "Math/Util.h"
#include "Util/Log.h"

namespace {

// Seconds of the game clock.
double Now(const GameInterface *game) { return game ? game->GetGameTimeMs() * 0.001 : 0.0; }

// 1.0 becomes 255. The mask keeps larger values from spilling into the neighbouring channel in
// PackColor.
uint32_t ChannelByte(float value) { return ParticleFloatToUnsigned(value * 255.0f) & 0xffu; }

}  // namespace

ParticleEmitter::ParticleEmitter(Properties &props)
    : GameObject(props), liveCount(0), spawnStart(0.0), spawnInterval(1.0f) {
    if (!props.Get<ParticleEmitterDefinition>("ParticleEmitterDefinition", definition)) {
        ParticleEmitterDefinition parsed;
        parsed.Preparse(props);
        definition = parsed;
    }
    material = definition.material;

    std::string parentFromBag;
    if (props.Get<std::string>("parent", parentFromBag)) {
        parentName = parentFromBag;
        SetParentName(parentFromBag);
    }

    // The copy's record still points at its source's arrays.
    ParticleAnimData &anim = definition.animData;
    anim.colorKeyCount = uint32_t(definition.colorKeys.size());
    anim.alphaKeyCount = uint32_t(definition.alphaKeys.size());
    anim.scaleKeyCount = uint32_t(definition.scaleKeys.size());
    anim.colorKeys = definition.colorKeys.empty() ? nullptr : definition.colorKeys.data();
    anim.alphaKeys = definition.alphaKeys.empty() ? nullptr : definition.alphaKeys.data();
    anim.scaleKeys = definition.scaleKeys.empty() ? nullptr : definition.scaleKeys.data();

    // Has to follow the parent lookup, which gives the reference point, and precede the first
    // spawn. It scales the key values in place, so the pointers set above stay valid.
    if (definition.scaleWithDistance) ScaleWithDistance();

    // One quad per particle, whatever the count was written as.
    uint32_t count = definition.ParticleCount();
    if (std::isnan(definition.spawnCount) || definition.spawnCount > float(count)) {
        Log(kLogError, "WARNING: emitter '%s' asks for %g particles, holding %u\n", name.c_str(),
            double(definition.spawnCount), count);
    }
    // The particles are the emitter's to hold: past the ledger's cap it holds
    // none, and goes at its first tick with nothing to show.
    if (count > 0 && !ledgerShare.Take(ledgerShare.Bytes() + size_t(count) * kParticleBytes)) {
        ScriptLedger::Refuse("a particle emitter's particles");
        count = 0;
    }
    particles.reserve(count);
    // Each particle gets the address of this emitter's own record, so the record and its key
    // vectors must stay put while particles exist.
    for (uint32_t i = 0; i < count; ++i) particles.push_back(Particle(&definition.animData));
    vertices.resize(size_t(count) * 4);
    indices.resize(size_t(count) * 6);
    for (uint32_t i = 0; i < count; ++i) {
        VertexPosClrTex *v = &vertices[size_t(i) * 4];
        v[0].uv = Vector2(0.0f, 0.0f);
        v[1].uv = Vector2(0.0f, 1.0f);
        v[2].uv = Vector2(1.0f, 0.0f);
        v[3].uv = Vector2(1.0f, 1.0f);
        // Two triangles share an edge: particle 5 starts at vertex 20 and uses 20, 21, 22 and 22,
        // 21, 23. Texture corners and indices are filled once, since a tick rewrites only
        // positions and colours. Sixteen-bit indices reach vertex 65535, so at most 16384 quads
        // can be addressed.
        const uint16_t first = uint16_t(i * 4);
        uint16_t *index = &indices[size_t(i) * 6];
        index[0] = first;
        index[1] = uint16_t(first + 1);
        index[2] = uint16_t(first + 2);
        index[3] = uint16_t(first + 2);
        index[4] = uint16_t(first + 1);
        index[5] = uint16_t(first + 3);
    }

    SpawnParticles();
}

ParticleEmitter::~ParticleEmitter() {}

void ParticleEmitter::ScaleWithDistance() {
    if (definition.loopCount == -1) {
        Log(kLogPrint, "Continuous spawning emitter %s set with distance scale on, this will give weird results!\n",
            name.c_str());
    }
    Vector3 reference = transform.position;
    if (!parentName.empty()) {
        if (boost::shared_ptr<GameObject> p = parent.lock()) reference = p->transform.position + transform.position;
    }
    Vector3 playerPoint;
    if (Game()) {
        if (boost::shared_ptr<GameObject> player = Game()->GetPlayer().lock()) playerPoint = player->transform.position;
    }
    // One factor for sizes, offsets and speeds, taken from the player's distance in units of 256:
    // at 512 it is 2 and doubles them, at 128 it is 0.5 and nothing changes, because effects are
    // enlarged but not shrunk.
    const float s = playerPoint.DistanceFrom(reference) / 256.0f;
    if (!(s > 1.0f)) return;
    for (ParticleFloatFrame &key : definition.scaleKeys) key.value *= s;
    definition.velocity *= s;
    definition.spawnOffset *= s;
    definition.spawnRadius *= s;
    definition.randomOffset *= s;
    definition.randomVelocity *= s;
}

void ParticleEmitter::SetParentName(const std::string &newParent) {
    if (newParent.empty()) return;
    parentName = newParent;
    transform.position = Vector3(0.0f, 0.0f, 0.0f);
    boost::shared_ptr<GameObject> found;
    if (Game()) found = Game()->GetObjectManager().Get(newParent);
    parent = found;
    if (found) {
        Subscribe(found, "TickDisabled", fastdelegate::MakeDelegate(this, &ParticleEmitter::OnParentTickDisabled));
        Subscribe(found, "TickEnabled", fastdelegate::MakeDelegate(this, &ParticleEmitter::OnParentTickEnabled));
        Subscribe(found, "DrawDisabled", fastdelegate::MakeDelegate(this, &ParticleEmitter::OnParentDrawDisabled));
        Subscribe(found, "DrawEnabled", fastdelegate::MakeDelegate(this, &ParticleEmitter::OnParentDrawEnabled));
    } else {
        Log(kLogPrint, "Warning, setting emitter '%s' to non-existent parent '%s'\n", name.c_str(),
            newParent.c_str());
    }
}

void ParticleEmitter::OnTickEnabled() { SpawnParticles(); }

// Restarts the whole set, both at construction and when ticking is enabled again.
void ParticleEmitter::SpawnParticles() {
    spawnStart = Now(Game());
    const uint32_t count = uint32_t(particles.size());
    spawnInterval = definition.spawnDuration;
    // Even spawning spreads the births over the duration: 2 seconds and 4 particles give births at
    // 0, 0.5, 1 and 1.5. Otherwise the duration is the gap between neighbours, giving 0, 2, 4 and
    // 6.
    if (definition.spawnTimeEven && count > 0) spawnInterval = definition.spawnDuration / float(count);
    for (uint32_t i = 0; i < count; ++i) {
        SpawnParticle(i, spawnStart, true);
        Particle &p = particles[i];
        p.livesLeft = definition.loopCount;
        p.endless = definition.loopCount == -1;
        p.birth += definition.spawnDelay;
    }
}

// Prepares a life without placing the particle. Clearing alive makes TickParticles choose the
// position and velocity when the birth time comes, so a moving parent is read at that moment.
bool ParticleEmitter::SpawnParticle(unsigned int index, double time, bool spread) {
    if (ParentGone()) return false;
    Particle &p = particles[index];
    p.alive = false;
    p.birth = float(time);
    if (spread) p.birth += float(index) * spawnInterval;
    p.life = definition.particleLife;
    p.player.Reset();
    p.player.EvalColor();
    p.r = p.player.r;
    p.g = p.player.g;
    p.b = p.player.b;
    p.player.EvalAlpha();
    p.alpha = p.player.alpha;
    p.rotation = definition.randomRotation ? RandomFloat(0.0f, TOLVANE_TWO_PI) : 0.0f;
    return true;
}

void ParticleEmitter::OnFrameTick() {
    const double now = Now(Game());
    if (ParentGone()) {
        ReleaseFromManager();
        return;
    }
    if (now < spawnStart + definition.spawnDelay) return;

    TickParticles(now);

    Vector3 fwd(0.0f, 0.0f, 1.0f), right(1.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
    if (const Camera *camera = Game() ? Game()->GetViewCamera() : nullptr) {
        fwd = camera->Fwd();
        right = camera->Right();
        up = camera->Up();
    }

    int waiting = 0;
    for (unsigned int i = 0; i < particles.size(); ++i) {
        Particle &p = particles[i];
        if (p.alive) {
            Vector3 r = right, u = up;
            if (p.rotation != 0.0f) {
                Quat turn;
                // Turning the camera's axes about its forward direction spins the quad while it
                // still faces the viewer.
                AxisAngleToQuat(fwd, p.rotation, turn);
                turn.RotatePoint(r);
                turn.RotatePoint(u);
            }
            r *= p.scale;
            u *= p.scale;
            const Vector3 corners[4] = {p.position + u - r, p.position - u - r, p.position + r + u,
                                        p.position + r - u};
            const uint32_t colour = PackColor(p.r, p.g, p.b, p.alpha);
            VertexPosClrTex *v = &vertices[size_t(i) * 4];
            for (int k = 0; k < 4; ++k) {
                v[k].x = corners[k].x;
                v[k].y = corners[k].y;
                v[k].z = corners[k].z;
                std::memcpy(v[k].color, &colour, 4);
            }
        } else if (now > double(p.birth + p.life)) {
            bool again = p.endless;
            // loopCount counts lives in total: 3 drops to 2 and 1, each allowing another life,
            // then to 0, which ends it.
            if (!again) {
                // Held at 0 once spent, so an ended particle never wraps.
                if (p.livesLeft > 0) --p.livesLeft;
                again = p.livesLeft > 0;
            }
            // The next life starts where the last one ended, not now: birth 10 and life 2 give 12
            // even when this tick runs at 12.03, so the spacing between particles holds. Counting
            // it as live keeps the release check below from ending the emitter.
            if (again && SpawnParticle(i, double(p.birth + p.life), false)) ++liveCount;
        } else if (now < double(p.birth)) {
            ++waiting;
        }
    }

    if (liveCount == 0 && waiting == 0) ReleaseFromManager();
}

void ParticleEmitter::TickParticles(double now) {
    liveCount = 0;
    const bool hasColor = definition.animData.colorKeys != nullptr;
    const bool hasAlpha = definition.animData.alphaKeys != nullptr;
    const bool hasScale = definition.animData.scaleKeys != nullptr;
    for (unsigned int i = 0; i < particles.size(); ++i) {
        Particle &p = particles[i];
        if (double(p.birth) > now || now >= double(p.birth + p.life)) {
            p.alive = false;
            continue;
        }
        // alive is still false on the first tick of a life, so the place is chosen once.
        if (!p.alive) SetParticleSpawnPosition(i);
        ++liveCount;
        p.alive = true;
        p.player.Tick();
        // Velocity and gravity are per tick, not per second; gravity acts before the move.
        p.velocity.y -= definition.gravity;
        p.position += p.velocity;
        if (hasColor) {
            p.player.EvalColor();
            p.r = p.player.r;
            p.g = p.player.g;
            p.b = p.player.b;
        } else {
            p.r = p.g = p.b = 1.0f;
        }
        if (hasAlpha) {
            p.player.EvalAlpha();
            p.alpha = p.player.alpha;
        } else {
            // Without alpha keys the particle fades evenly: birth 10, life 2 and now 10.5 give
            // -0.5 / 2 + 1 = 0.75.
            p.alpha = float((double(p.birth) - now) / double(p.life) + 1.0);
        }
        if (hasScale) {
            p.player.EvalScale();
            p.scale = p.player.scale;
        } else {
            p.scale = 8.0f;
        }
    }
}

void ParticleEmitter::SetParticleSpawnPosition(unsigned int index) {
    Particle &p = particles[index];
    if (!parentName.empty()) {
        if (boost::shared_ptr<GameObject> owner = parent.lock())
            p.position = owner->transform.position + definition.spawnOffset;
    } else {
        p.position = transform.position + definition.spawnOffset;
    }
    p.position.x += RandomFloat(-1.0f, 1.0f) * definition.randomOffset.x;
    p.position.y += RandomFloat(-1.0f, 1.0f) * definition.randomOffset.y;
    p.position.z += RandomFloat(-1.0f, 1.0f) * definition.randomOffset.z;

    // The shape sets the velocity, and spawnRadius then moves the particle along it, so this must
    // come first. Velocity (2, 0, 0) with radius 3 on each axis shifts it by (6, 0, 0).
    switch (definition.spawnShape) {
        case kSpawnShapeDiscXY: GenerateDiscXY(index); break;
        case kSpawnShapeDiscXZ: GenerateDiscXZ(index); break;
        case kSpawnShapeDiscYZ: GenerateDiscYZ(index); break;
        case kSpawnShapeSphere: GenerateSphere(index); break;
        case kSpawnShapeFixed: GenerateFixed(index); break;
        default: GenerateRandom(index); break;
    }

    p.position.x += p.velocity.x * definition.spawnRadius.x;
    p.position.y += p.velocity.y * definition.spawnRadius.y;
    p.position.z += p.velocity.z * definition.spawnRadius.z;
}

// Spreads the particles evenly round a circle: index 2 of 8 is 45 * 2 = 90 degrees, returned in
// radians.
float ParticleEmitter::DiscAngle(unsigned int index) const {
    return (360.0f / float(particles.size())) * float(index) * TOLVANE_M_DEG2RAD;
}

void ParticleEmitter::AddRandomVelocity(Vector3 &v) const {
    v.x += RandomFloat(-1.0f, 1.0f) * definition.randomVelocity.x;
    v.y += RandomFloat(-1.0f, 1.0f) * definition.randomVelocity.y;
    v.z += RandomFloat(-1.0f, 1.0f) * definition.randomVelocity.z;
}

// At 90 degrees, velocity (3, 4, 5) becomes about (0, 4, 5); the third axis passes unturned,
// giving the whole ring a common drift.
void ParticleEmitter::GenerateDiscXY(unsigned int index) {
    const float a = DiscAngle(index);
    const Vector3 &v = definition.velocity;
    particles[index].velocity = Vector3(std::cos(a) * v.x, std::sin(a) * v.y, v.z);
    AddRandomVelocity(particles[index].velocity);
}

void ParticleEmitter::GenerateDiscXZ(unsigned int index) {
    const float a = DiscAngle(index);
    const Vector3 &v = definition.velocity;
    particles[index].velocity = Vector3(std::cos(a) * v.x, v.y, std::sin(a) * v.z);
    AddRandomVelocity(particles[index].velocity);
}

void ParticleEmitter::GenerateDiscYZ(unsigned int index) {
    const float a = DiscAngle(index);
    const Vector3 &v = definition.velocity;
    particles[index].velocity = Vector3(v.x, std::cos(a) * v.y, std::sin(a) * v.z);
    AddRandomVelocity(particles[index].velocity);
}

// Each axis lands between 0 and twice its set value: 3 gives 0 to 6, and 0 stays 0 until the
// random velocity is added.
void ParticleEmitter::GenerateRandom(unsigned int index) {
    const Vector3 &v = definition.velocity;
    Vector3 &out = particles[index].velocity;
    out.x = v.x + RandomFloat(-1.0f, 1.0f) * v.x;
    out.y = v.y + RandomFloat(-1.0f, 1.0f) * v.y;
    out.z = v.z + RandomFloat(-1.0f, 1.0f) * v.z;
    AddRandomVelocity(out);
}

void ParticleEmitter::GenerateFixed(unsigned int index) { particles[index].velocity = definition.velocity; }

// Red sits in the lowest byte, which on a little-endian machine puts the bytes in memory as r, g,
// b, a, the order the colour stream reads. Opaque red is 0xff0000ff.
uint32_t ParticleEmitter::PackColor(float r, float g, float b, float a) {
    return ChannelByte(r) | (ChannelByte(g) << 8) | (ChannelByte(b) << 16) | (ChannelByte(a) << 24);
}

void ParticleEmitter::OnDraw() {
    if (!material || liveCount == 0) return;
    if (ParentGone()) return;
    // Culling is off so that a quad shows whichever way it winds. Depth writes are off so that
    // particles, drawn unsorted, do not cut each other out; depth testing is not changed here.
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    const unsigned char *first = reinterpret_cast<const unsigned char *>(vertices.data());
    const int stride = int(sizeof(VertexPosClrTex));
    material->SetVertexStream(3, GL_FLOAT, stride, first);
    material->SetColorStream(4, GL_UNSIGNED_BYTE, stride, first + offsetof(VertexPosClrTex, color));
    material->SetTextureStream(GL_TEXTURE0, 2, GL_FLOAT, stride, first + offsetof(VertexPosClrTex, uv));
    material->Begin();
    material->SetCombinerOperations();
    glDrawElements(GL_TRIANGLES, GLsizei(indices.size()), GL_UNSIGNED_SHORT, indices.data());
    material->End();
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
}
