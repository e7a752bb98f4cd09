/*
 * Covers the registry that stores emitter definitions by name and spawns numbered emitters from
 * them. A definition has to be cached before its name can be spawned; an unknown name or parent
 * gives an empty pointer and a printed line. The tests also cover the limit on living instances
 * and the numbering of spawned names.
 */
#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>
#include <string>

#include "Game/GameObject.h"
#include "code/game/objects/ParticleEmitterRegistry.h"
#include "tests/code/game/objects/ParticleKit.h"

namespace {

class ParticleEmitterRegistryTest : public particletest::ParticleTest {
protected:
    ParticleEmitterRegistry emitters{game.objects};
};

}  // namespace

// Numbers are padded to three characters, giving "spark  1" and "dust998", and go back to 1 after
// 999.
TEST_F(ParticleEmitterRegistryTest, CappedEmittersCountOnlyTheLivingAndNumbersWrapAfter999) {
    Properties def;
    def.Set("name", std::string("spark"));
    def.Set("MaxInstancesActive", 2.0f);
    emitters.CacheParticleEmitterDefinition(def);
    Properties other;
    other.Set("name", std::string("spark"));
    other.Set("MaxInstancesActive", 0.0f);
    // Had this replaced the first, the cap would be 0, meaning no limit, and the third spawn below
    // would succeed.
    emitters.CacheParticleEmitterDefinition(other);  // the first definition stays

    boost::shared_ptr<GameObject> a = emitters.SpawnParticleEmitter("spark", Vector3(0, 0, 0));
    boost::shared_ptr<GameObject> b = emitters.SpawnParticleEmitter("spark", Vector3(1, 0, 0));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->name, "spark  1");
    EXPECT_FALSE(emitters.SpawnParticleEmitter("spark", Vector3(2, 0, 0)));
    // Both the manager's hold and the test's own pointer are dropped, so the emitter is really
    // gone and frees a place under the cap.
    game.objects.Release(a);
    a.reset();
    EXPECT_TRUE(emitters.SpawnParticleEmitter("spark", Vector3(2, 0, 0)));

    lines.Clear();
    EXPECT_FALSE(emitters.SpawnParticleEmitter("nothing", Vector3()));
    EXPECT_NE(lines.Prints().find("Tried to spawn emitter 'nothing', wasn't in the emitter definitions\n"),
              std::string::npos);
    EXPECT_FALSE(emitters.SpawnParticleEmitterWithParent("spark", "nobody"));
    EXPECT_NE(lines.Prints().find("Tried to spawn emitter 'spark' to parent 'nobody', but the parent was not found\n"),
              std::string::npos);

    Properties free;
    free.Set("name", std::string("dust"));
    emitters.CacheParticleEmitterDefinition(free);
    // Spawned and let go up to number 998.
    for (int i = 0; i < 1000; ++i) {
        boost::shared_ptr<GameObject> spawned = emitters.SpawnParticleEmitter("dust", Vector3());
        ASSERT_TRUE(spawned);
        game.objects.Release(spawned);
        // Stops by name and not by a fixed count, so the test does not depend on which number the
        // first dust emitter gets.
        if (spawned->name == "dust998") break;
    }
    boost::shared_ptr<GameObject> last = emitters.SpawnParticleEmitter("dust", Vector3());
    ASSERT_TRUE(last);
    EXPECT_EQ(last->name, "dust999");
    boost::shared_ptr<GameObject> next = emitters.SpawnParticleEmitter("dust", Vector3());
    ASSERT_TRUE(next);
    EXPECT_EQ(next->name, "dust  1");
    // Two dust emitters are living here, yet the count is 0: without a cap, emitters are not
    // tracked.
    EXPECT_EQ(emitters.GetNumActiveEmittersOfName("dust"), 0u);
}

TEST_F(ParticleEmitterRegistryTest, ClearedDefinitionsSpawnNothing) {
    Properties def;
    def.Set("name", std::string("smoke"));
    emitters.CacheParticleEmitterDefinition(def);
    EXPECT_TRUE(emitters.SpawnParticleEmitter("smoke", Vector3()));
    // An emitter spawned before the clearing does not keep its definition available for new ones.
    emitters.ClearDefinitions();
    EXPECT_FALSE(emitters.SpawnParticleEmitter("smoke", Vector3()));
}
