/*
 * Follows emitters through their whole life: the birth schedule, movement, key tracks, quads,
 * parents and removal. Each test makes an emitter from a Lua table, advances the game double tick
 * by tick and then looks at the particles, the vertices or whether the manager still knows the
 * emitter. Time runs at 30 ticks a second, and velocities and gravity apply per tick. The tests
 * hold their own pointers, so an emitter's data can still be read after the manager has let it go.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "Engine/ScriptLedger.h"
#include "code/game/objects/ParticleEmitter.h"
#include "kit/LogCapture.h"
#include "tests/code/game/objects/ParticleKit.h"

using particletest::Lines;

namespace {

class ParticleEmitterTest : public particletest::ParticleTest {
protected:
    // Game time in seconds, the unit of births and lives. Tests read it before a tick, since that
    // is the time the tick works with.
    double Now() const { return game.GetGameTimeMs() * 0.001; }
};

// Compares each component by itself, so a failure shows which axis is off.
void ExpectNear(const Vector3 &a, const Vector3 &b, const char *what, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

}  // namespace

// Expected x is 10 + 3 * 2 + 2 = 18: the emitter's place, the radius times the velocity, then one
// tick of movement. In y the default gravity of 0.5 is taken from the velocity before the move, so
// the first tick already falls from 20 to 19.5.
TEST_F(ParticleEmitterTest, DiscShapeStartsAlongTheRadiusAndMovesWithGravity) {
    auto fx = Emitter("{ VelocityX = 2, VelocityY = 2, SpawnRadiusX = 3, SpawnRadiusY = 3, ParticleLife = 1,"
                      "  tx = 10, ty = 20, tz = 30 }");
    ASSERT_TRUE(fx);
    game.Tick();
    const Particle &p = fx->particles[0];
    EXPECT_TRUE(p.alive);
    ExpectNear(p.position, Vector3(18, 19.5f, 30), "position after the first live tick");
    ExpectNear(p.velocity, Vector3(2, -0.5f, 0), "velocity");
    EXPECT_EQ(fx->liveCount, 1);
}

// Gravity adds 0.5 to the speed each tick, so successive falls are 0.5, 1, 1.5 and 2. The emitter
// stands at the origin, which is why the first fall is measured from 0.
TEST_F(ParticleEmitterTest, DefaultGravityFallsFurtherEachTick) {
    auto fx = Emitter("{ ParticleLife = 1 }");
    float last = 0.0f;
    for (float fall : {0.5f, 1.0f, 1.5f, 2.0f}) {
        game.Tick();
        const float y = fx->particles[0].position.y;
        EXPECT_NEAR(last - y, fall, 1e-5);
        last = y;
    }
}

TEST_F(ParticleEmitterTest, LoopsGiveBackToBackLivesThenTheEmitterGoes) {
    auto fx = Emitter("{ SpawnNumLoops = 3, ParticleLife = 1, Gravity = 0 }");
    std::set<float> births;
    std::set<float> starts;
    double releasedAt = -1.0;
    // The tick limit ends the test if the emitter never goes; releasedAt then stays at -1 and the
    // checks after the loop fail.
    for (int tick = 0; tick < 200 && releasedAt < 0.0; ++tick) {
        // Each life starts where the emitter stands at its first live tick.
        fx->transform.position.x = float(tick);
        const double now = Now();
        game.Tick();
        if (!Alive("fx")) {
            releasedAt = now;
            break;
        }
        const Particle &p = fx->particles[0];
        // A life that ends on a tick is renewed in it, and shows from the next.
        const bool lifeEnding = std::fmod(now, 1.0) < 1e-3 && now > 0.5;
        // Off at 1 and 2 seconds, where one life ends and the next is set up, and off from 3
        // seconds on. Time 0 also divides evenly by 1 but is a start, not an end, hence the now >
        // 0.5 condition.
        EXPECT_EQ(p.alive, now < 3.0 && !lifeEnding) << now;
        if (p.alive) {
            births.insert(p.birth);
            // True just on the first tick a new birth is seen, so one x is noted per life. With no
            // velocity or gravity the particle stays where it started, and three different values
            // prove that each life took the emitter's position afresh.
            if (births.size() > starts.size()) starts.insert(p.position.x);
        }
    }
    EXPECT_EQ(births, (std::set<float>{0.0f, 1.0f, 2.0f}));
    EXPECT_EQ(starts.size(), 3u);
    EXPECT_GT(releasedAt, 3.0);
    // A tick and a half: the emitter must go on the first tick past its last life, with half a
    // tick of slack for rounding.
    EXPECT_LT(releasedAt, 3.0 + 1.5 / 30.0);
}

// A loop count of -1 never runs out. While attached, the emitter's own position is zero and tx is
// ignored; particles start from the parent's place.
TEST_F(ParticleEmitterTest, EndlessEmittersGoOnlyWithTheirParent) {
    auto imp = Object("imp", Vector3(5, 6, 7));
    auto fx = Emitter("{ SpawnNumLoops = -1, ParticleLife = 0.2, Gravity = 0, parent = 'imp', tx = 100 }");
    EXPECT_EQ(fx->parentName, "imp");
    ExpectNear(fx->transform.position, Vector3(), "an attached emitter's own position");
    // Ten seconds, or fifty lives of 0.2 seconds.
    game.Tick(300);
    ASSERT_TRUE(Alive("fx"));
    ExpectNear(fx->particles[0].position, Vector3(5, 6, 7), "starts at the parent");

    imp->ReleaseFromManager();
    // The test's own pointer has to go as well, or the parent would still exist.
    imp.reset();
    game.Tick();
    EXPECT_FALSE(Alive("fx"));
}

// The emitter is still created, with the problem printed once, and it is removed before any
// particle shows.
TEST_F(ParticleEmitterTest, AMissingParentIsReportedAndTheEmitterGoesAtItsFirstTick) {
    auto fx = Emitter("{ ParticleLife = 1, parent = 'nobody' }", "spark  1");
    EXPECT_EQ(Lines::Count(lines.Prints(), "Warning, setting emitter 'spark  1' to non-existent parent 'nobody'\n"), 1);
    game.Tick();
    EXPECT_FALSE(Alive("spark  1"));
    EXPECT_EQ(fx->liveCount, 0);
}

// Switching a parent's tick or draw passes on to its emitters. Game time keeps running while the
// emitter is frozen, so its old births would be long past on return; the schedule is therefore
// laid out again from the current time.
TEST_F(ParticleEmitterTest, AFrozenParentFreezesTheEmitterAndItsReturnRestartsTheSchedule) {
    auto imp = Object("imp");
    auto fx = Emitter("{ ParticleLife = 0.5, SpawnCount = 2, SpawnDuration = 0.2, parent = 'imp' }");
    game.Tick(3);
    const Vector3 held = fx->particles[0].position;
    imp->DisableTick();
    EXPECT_FALSE(fx->tickEnabled);
    game.Tick(60);  // far past every life
    ASSERT_TRUE(Alive("fx"));
    ExpectNear(fx->particles[0].position, held, "frozen");

    imp->DisableDraw();
    EXPECT_FALSE(fx->drawEnabled);
    imp->EnableDraw();
    EXPECT_TRUE(fx->drawEnabled);

    const double now = Now();
    imp->EnableTick();
    EXPECT_TRUE(fx->tickEnabled);
    EXPECT_EQ(fx->spawnStart, now);
    EXPECT_EQ(fx->particles[0].birth, float(now));
    // The second particle comes one SpawnDuration after the first, as in the original schedule.
    EXPECT_NEAR(fx->particles[1].birth, float(now) + 0.2f, 1e-5);
    game.Tick();
    EXPECT_TRUE(fx->particles[0].alive);
}

// Four emitters side by side: scale keys, a single alpha key, colour keys, and none, the last
// showing the defaults of scale 8, white and a linear fade.
TEST_F(ParticleEmitterTest, KeyTracksDriveScaleAlphaAndColour) {
    auto grow = Emitter("{ ParticleLife = 1, ScaleKeys = { [0] = 4, [1] = 8 } }", "grow");
    auto lone = Emitter("{ ParticleLife = 1, AlphaKeys = { [0.5] = 1 } }", "lone");
    auto bright = Emitter("{ ParticleLife = 1, ColorKeys = { [0] = { r = 1.2, g = 0, b = 0.5 },"
                          "  [1] = { r = 1.2, g = 0, b = 0.5 } } }",
                          "bright");
    auto plain = Emitter("{ ParticleLife = 1 }", "plain");
    for (int tick = 1; tick <= 29; ++tick) {
        game.Tick();
        // The scale track reads one frame ahead of the default fade: on tick 1 the scale is
        // already 4 + 4/30, while the plain alpha is still 1.
        EXPECT_NEAR(grow->particles[0].scale, 4.0f + tick * 4.0f / 30.0f, 1e-4) << tick;
        EXPECT_NEAR(plain->particles[0].alpha, 1.0f - (tick - 1) / 30.0f, 1e-4) << tick;
    }
    game.Tick(2);
    EXPECT_NEAR(grow->particles[0].scale, 8.0f, 1e-5);
    EXPECT_EQ(plain->particles[0].scale, 8.0f);
    EXPECT_EQ(plain->vertices[0].color[0], 255);

    // A lone key of 1 at mid-life does not hold its value: by now, after 31 ticks, alpha is 0 in
    // both the particle and its vertices.
    EXPECT_EQ(lone->particles[0].alpha, 0.0f);
    EXPECT_EQ(lone->vertices[0].color[3], 0);

    // Channels are cut to a byte without clamping: 1.2 * 255 = 306, which wraps to 306 - 256 = 50
    // (0x32), and 0.5 * 255 = 127.5 becomes 127 (0x7f). Red sits in the lowest byte and alpha in
    // the highest. Clamping would change the look of effects whose keys go above 1.
    EXPECT_EQ(ParticleEmitter::PackColor(1.2f, 0.0f, 0.5f, 1.0f), 0xff7f0032u);
    for (int v = 0; v < 4; ++v) {
        EXPECT_EQ(bright->vertices[v].color[0], 50);
        EXPECT_EQ(bright->vertices[v].color[2], 127);
    }
}

TEST_F(ParticleEmitterTest, HostileSpawnCountsStayInBounds) {
    // reported tells whether a log line about the held count is expected; of these rows, just the
    // one cut down to 16384 has it.
    struct Case {
        const char *count;
        size_t particles;
        bool reported;
    // NaN never reaches a definition: the bridge leaves it out, so the
    // count is the default.
    } cases[] = {{"1.5", 2, false}, {"-4", 0, false}, {"0", 0, false}, {"0/0", 1, false}, {"1e9", 16384, true}};
    int n = 0;
    for (const Case &c : cases) {
        lines.Clear();
        const std::string name = "hostile" + std::to_string(++n);
        auto fx = Emitter(std::string("{ ParticleLife = 0.1, SpawnShape = 0, VelocityX = 1, SpawnCount = ") + c.count +
                              " }",
                          name);
        ASSERT_TRUE(fx) << c.count;
        EXPECT_EQ(fx->particles.size(), c.particles) << c.count;
        EXPECT_EQ(fx->vertices.size(), 4 * c.particles) << c.count;
        EXPECT_EQ(fx->indices.size(), 6 * c.particles) << c.count;
        // The last index must be the last vertex. At the limit that is 4 * 16384 - 1 = 65535, the
        // largest uint16_t; one particle more would wrap. An empty emitter has no last index to
        // read.
        if (c.particles > 0) {
            EXPECT_EQ(fx->indices.back(), uint16_t(4 * c.particles - 1));
        }
        EXPECT_EQ(lines.Errors().find("particles, holding") != std::string::npos, c.reported) << c.count;
        // Six ticks are 0.2 seconds, twice the life, so every row must be finished, including the
        // one without particles.
        game.Tick(6);
        EXPECT_FALSE(Alive(name)) << c.count;
    }
}

// An emitter's particles are what it holds for the scripts: past the
// ledger's cap an emitter is made without them, said once, and goes at its
// first tick; once there is room again a new one holds them all.
TEST_F(ParticleEmitterTest, PastTheLedgersCapAnEmitterHoldsNoParticles) {
    ScriptLedger::NewLevel();
    const std::string endless = "{ SpawnCount = 16384, SpawnNumLoops = -1, ParticleLife = 1 }";
    {
        ScriptLedger::Share filler;
        // Leaves 64 KiB free, far less than 16384 particles with their 65536 vertices need. The
        // share lives in this block, so the room is back before the next emitter is made.
        filler.Force(ScriptLedger::kCap - ScriptLedger::Held() - 64 * 1024);
        testkit::LogCapture log;
        auto starved = Emitter(endless, "starved");
        ASSERT_TRUE(starved);
        EXPECT_TRUE(starved->particles.empty());
        EXPECT_TRUE(starved->vertices.empty());
        EXPECT_NE(log.out.find("LUA ERROR: a particle emitter's particles: the game would hold more than 64 MB "
                               "for the scripts; refused"),
                  std::string::npos)
            << log.out;
        // This emitter loops endlessly and has no parent, so having no particles is what makes it
        // go.
        game.Tick(1);
        EXPECT_FALSE(Alive("starved"));
    }
    auto fed = Emitter(endless, "fed");
    ASSERT_TRUE(fed);
    EXPECT_EQ(fed->particles.size(), 16384u);
    // The share must cover at least the particles and four vertices for each.
    EXPECT_GE(fed->ledgerShare.Bytes(), 16384 * (sizeof(Particle) + 4 * sizeof(VertexPosClrTex)));
}

// SpawnDuration has two meanings. With SpawnTimeEven it is the whole span, so 1 second over 10
// particles gives steps of 0.1; without it, it is the step itself, so 0.1 gives the same births.
// Left out, all particles are born at once.
TEST_F(ParticleEmitterTest, TheScheduleSpreadsBirthsAndWaitsForTheDelay) {
    auto even = Emitter("{ SpawnCount = 10, SpawnDuration = 1, SpawnTimeEven = true, ParticleLife = 1 }", "even");
    auto gap = Emitter("{ SpawnCount = 10, SpawnDuration = 0.1, ParticleLife = 1 }", "gap");
    auto burst = Emitter("{ SpawnCount = 3, ParticleLife = 1 }", "burst");
    for (int i = 0; i < 10; ++i) {
        EXPECT_NEAR(even->particles[i].birth, 0.1f * i, 1e-5);
        EXPECT_NEAR(gap->particles[i].birth, 0.1f * i, 1e-5);
    }
    for (const Particle &p : burst->particles) EXPECT_EQ(p.birth, 0.0f);

    auto late = Emitter("{ SpawnDelay = 2, ParticleLife = 1 }", "late");
    auto none = Emitter("{ SpawnDelay = 2, SpawnCount = 0 }", "none");
    // Through the delay nothing is alive, yet both emitters must stay, even the one that has no
    // particles to wait for.
    while (Now() < 2.0) {
        game.Tick();
        ASSERT_TRUE(Alive("late") && Alive("none"));
        EXPECT_FALSE(late->particles[0].alive);
    }
    game.Tick();
    EXPECT_TRUE(late->particles[0].alive);
    EXPECT_FALSE(Alive("none"));
}

// Four particles divide the circle into steps of 360 / 4 = 90 degrees. Shape 1 lays that circle in
// the x-z plane, with VelocityX and VelocityZ as its two axes.
TEST_F(ParticleEmitterTest, DiscShapesSpreadParticlesByIndex) {
    auto fx = Emitter("{ SpawnCount = 4, SpawnShape = 1, VelocityX = 1, VelocityZ = 1, Gravity = 0, ParticleLife = 1 }");
    game.Tick();
    ExpectNear(fx->particles[0].velocity, Vector3(1, 0, 0), "0 degrees");
    ExpectNear(fx->particles[1].velocity, Vector3(0, 0, 1), "90 degrees");
    ExpectNear(fx->particles[2].velocity, Vector3(-1, 0, 0), "180 degrees");
    ExpectNear(fx->particles[3].velocity, Vector3(0, 0, -1), "270 degrees");
}

// At 512 units from the player sizes, speeds and offsets are doubled; at 200 they stay as written.
// Gravity is not scaled. The factor is taken when the emitter is made, so moving the player
// afterwards leaves the first emitter's values doubled.
TEST_F(ParticleEmitterTest, DistanceFromThePlayerScalesTheEffectOnce) {
    auto player = Object("player1", Vector3(512, 0, 0));
    game.player = player;
    const char *keys = "{ ScaleWithDistance = true, ParticleLife = 1, ScaleKeys = { [0] = 4, [1] = 8 }, VelocityX = 1,"
                       "  SpawnOffsetY = 2, SpawnRadiusZ = 3, RandomOffsetX = 4, RandomVelocityY = 5, Gravity = 0.5 }";
    auto far = Emitter(keys, "far");
    player->transform.position = Vector3(200, 0, 0);
    auto near = Emitter(keys, "near");
    EXPECT_EQ(far->definition.scaleKeys[1].value, 16.0f);
    EXPECT_EQ(far->definition.velocity.x, 2.0f);
    EXPECT_EQ(far->definition.spawnOffset.y, 4.0f);
    EXPECT_EQ(far->definition.spawnRadius.z, 6.0f);
    EXPECT_EQ(far->definition.randomOffset.x, 8.0f);
    EXPECT_EQ(far->definition.randomVelocity.y, 10.0f);
    EXPECT_EQ(far->definition.gravity, 0.5f);
    EXPECT_EQ(near->definition.scaleKeys[1].value, 8.0f);
    EXPECT_EQ(near->definition.velocity.x, 1.0f);

    // An endless emitter would keep its first factor for good, and the combination is printed as a
    // notice.
    auto endless = Emitter("{ ScaleWithDistance = true, SpawnNumLoops = -1, ParticleLife = 1 }", "endless");
    EXPECT_EQ(Lines::Count(lines.Prints(), "Continuous spawning emitter endless set with distance scale on"), 1);
}

// The camera looks along x, so a quad built on the world's x and y axes would fail here. Each
// corner lies 8 units along up and 8 along right from the centre, and v = 0 is on the upper edge.
TEST_F(ParticleEmitterTest, QuadsFaceTheCameraWithTheTextureTopTowardUp) {
    game.withCamera = true;
    game.camera.LookAt(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0));
    game.camera.SnapFwd();
    auto fx = Emitter("{ ParticleLife = 1, Gravity = 0, tx = 50 }");
    game.Tick();
    const Vector3 centre = fx->particles[0].position;
    const Vector3 up = game.camera.Up(), right = game.camera.Right();
    const VertexPosClrTex *v = fx->vertices.data();
    ExpectNear(Vector3(v[0].x, v[0].y, v[0].z), centre + (up - right) * 8.0f, "v = 0, left");
    ExpectNear(Vector3(v[2].x, v[2].y, v[2].z), centre + (up + right) * 8.0f, "v = 0, right");
    ExpectNear(Vector3(v[3].x, v[3].y, v[3].z), centre + (right - up) * 8.0f, "v = 1, right");
    EXPECT_EQ(v[0].uv.y, 0.0f);
    EXPECT_EQ(v[3].uv.y, 1.0f);
}

TEST_F(ParticleEmitterTest, ACopiedDefinitionIsUsedAndItsTracksAreTheEmittersOwn) {
    Properties source = Bag("{ ParticleLife = 1, ScaleKeys = { [0] = 4, [1] = 8 }, SpawnCount = 2 }");
    ParticleEmitterDefinition def;
    def.Preparse(source);
    Properties bag;
    bag.Set("ParticleEmitterDefinition", def);
    auto fx = boost::dynamic_pointer_cast<ParticleEmitter>(Spawn("ParticleEmitter", "copied", bag));
    ASSERT_TRUE(fx);
    EXPECT_EQ(fx->particles.size(), 2u);
    // animData holds a raw pointer into the key vector. After the copy it must point into the
    // emitter's own vector; left on the source's, it would dangle once that definition is gone.
    EXPECT_EQ(fx->definition.animData.scaleKeys, fx->definition.scaleKeys.data());
    EXPECT_NE(fx->definition.animData.scaleKeys, def.scaleKeys.data());

    lines.Clear();
    // A definition of the wrong type is reported and the emitter reads the bag's own keys instead,
    // hence three particles. A parent that is not a string is reported and ignored.
    Properties wrong = Bag("{ ParticleEmitterDefinition = 5, parent = 7, SpawnCount = 3 }");
    auto parsed = boost::dynamic_pointer_cast<ParticleEmitter>(Spawn("ParticleEmitter", "parsed", wrong));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->particles.size(), 3u);
    EXPECT_TRUE(parsed->parentName.empty());
    EXPECT_EQ(Lines::Count(lines.Errors(), "WARNING: PROPERTY 'ParticleEmitterDefinition' failed to cast\n"), 1);
    EXPECT_EQ(Lines::Count(lines.Errors(), "WARNING: PROPERTY 'parent' failed to cast\n"), 1);
}

// Without ParticleLife the life is 0, so each particle ends as it is born. The emitter still waits
// for all births, 0.2 seconds after the start, and the second loop adds no noticeable time: it
// must be gone within ten ticks.
TEST_F(ParticleEmitterTest, ParticlesWithoutALifeNeverShowAndTheEmitterGoesAfterTheirBirths) {
    auto fx = Emitter("{ SpawnCount = 3, SpawnDuration = 0.1, SpawnNumLoops = 2 }");
    int ticks = 0;
    while (Alive("fx") && ticks < 100) {
        game.Tick();
        ++ticks;
        for (const Particle &p : fx->particles) EXPECT_FALSE(p.alive);
    }
    EXPECT_FALSE(Alive("fx"));
    EXPECT_LE(ticks, 10);
}

// The first parent's switches still reach the emitter after a second parent is set, so either one
// can freeze or hide it. Position and lifetime, however, follow the second alone, and an empty
// name is ignored.
TEST_F(ParticleEmitterTest, ASecondParentKeepsTheFirstsSwitchesButTakesOverThePosition) {
    auto first = Object("first", Vector3(1, 0, 0));
    auto second = Object("second", Vector3(0, 50, 0));
    auto fx = Emitter("{ ParticleLife = 1, Gravity = 0, parent = 'first' }");
    fx->SetParentName("second");
    fx->SetParentName("");  // changes nothing
    EXPECT_EQ(fx->parentName, "second");
    game.Tick();
    ExpectNear(fx->particles[0].position, Vector3(0, 50, 0), "starts at the second parent");
    first->DisableTick();
    EXPECT_FALSE(fx->tickEnabled);
    first->EnableTick();
    second->DisableDraw();
    EXPECT_FALSE(fx->drawEnabled);

    first->ReleaseFromManager();
    first.reset();
    game.Tick();
    EXPECT_TRUE(Alive("fx"));  // liveness follows the second parent
}

TEST_F(ParticleEmitterTest, RandomRotationTurnsEachQuadInTheViewPlane) {
    auto fx = Emitter("{ SpawnCount = 8, ParticleLife = 1, Gravity = 0, RandomRotation = true }");
    game.Tick();
    int turned = 0;
    for (size_t i = 0; i < fx->particles.size(); ++i) {
        const Particle &p = fx->particles[i];
        EXPECT_GE(p.rotation, 0.0f);
        EXPECT_LT(p.rotation, 6.2831855f);
        const VertexPosClrTex &corner = fx->vertices[i * 4];
        const Vector3 offset = Vector3(corner.x, corner.y, corner.z) - p.position;
        // Turning a quad must not resize it: every corner stays 8 * sqrt(2) from the centre.
        EXPECT_NEAR(offset.Length(), 8.0f * std::sqrt(2.0f), 1e-3);  // still the same square
        EXPECT_NEAR(offset.z, 0.0f, 1e-4);                            // in the view plane
        // Unturned, the first corner sits at x = -8 from the centre. The angles are random, so no
        // more is asked than that at least one quad differs.
        if (std::fabs(offset.x + 8.0f) > 1e-3) ++turned;
    }
    EXPECT_GT(turned, 0);
}
