// The end of a monster's life: a burst of gibs or a dissolve, then release
// once nothing it spawned is left in the world.
#include <string>
#include <vector>

#include "Engine/GameInterface.h"
#include "Game/GameObjectManager.h"
#include "Math/Util.h"
#include "System/SystemModuleSound.h"
#include "code/game/monsters/Fireball.h"
#include "code/game/monsters/Monster.h"

namespace {

// A random unit direction; drawn again until it has a length.
Vector3 RandomDirection() {
    for (;;) {
        const float x = RandomFloat(-1.0f, 1.0f);
        const float y = RandomFloat(-1.0f, 1.0f);
        const float z = RandomFloat(-1.0f, 1.0f);
        Vector3 direction(x, y, z);
        if (direction.Normalize() != 0.0f) return direction;
    }
}

void PlayAt(const char *sound, const Vector3 &where) {
    if (gSound) gSound->PlaySound(sound, where);
}

}  // namespace

bool Monster::IsNewlyDead() const {
    return health <= 0 && !hasDied && state != lifeStates.dying && state != lifeStates.dead;
}

void Monster::AnnounceDeath() {
    hasDied = true;
    if (Game()) Game()->SendEvent("MonsterDied");
    // A dead thrower must not hold the others' turns.
    RemoveFromFireballQueue();
    SetState(lifeStates.dying);
    SendEvent("Dying");
    BurstBallsWhenNoneStands();
}

void Monster::BurstBallsWhenNoneStands() {
    if (!Game()) return;
    // Bursting may release a ball from the table: the monsters are gathered first.
    std::vector<boost::shared_ptr<GameObject> > monsters;
    const GameObjectManager::ObjectMap &table = Game()->GetObjectManager().objects;
    for (auto it = table.Begin(); it != table.End(); ++it) {
        const boost::shared_ptr<GameObject> &object = it->second;
        if (!object || !object->IsMonster()) continue;
        const Monster &monster = static_cast<const Monster &>(*object);
        if (!monster.hasDied && !monster.stoodDown && !monster.IsHidden()) return;
        monsters.push_back(object);
    }
    for (const boost::shared_ptr<GameObject> &monster : monsters) static_cast<Monster &>(*monster).BurstThrownBalls();
}

void Monster::Dying() {
    AnnounceDeath();
    // Also ends the events of an attack cut short.
    PlayAnim(deathAnim, nullptr, false);
    OnDeathAnimStarted();
    if (ShouldGib())
        DoGibEffect();
    else
        PlayDeathSound();
}

void Monster::TickDying() {
    if (AnimationFinished()) Dead();
}

void Monster::Dead() {
    SetState(lifeStates.dead);
    DoDeathEffect();
}

void Monster::DoGibEffect() {
    if (!ShouldGib()) return;
    // Numbers the gibs of every monster of the run, so their names never meet.
    static int gibIndex = 0;

    const Vector3 centre = transform.position + Vector3(0.0f, height, 0.0f);
    Properties bag;
    bag.Set("classname", "Gib");
    bag.Set<float>("FinalHeight", transform.position.y);
    for (int i = 0; i < kGibCount; ++i) {
        const Vector3 direction = RandomDirection();
        const float distance = RandomFloat(0.1f, 0.75f) * bodySphere.radius;
        const Vector3 start = centre + direction * distance;
        bag.Set<float>("StartPosX", start.x);
        bag.Set<float>("StartPosY", start.y);
        bag.Set<float>("StartPosZ", start.z);
        bag.Set("name", std::to_string(gibIndex) + "_gib_" + name);
        ++gibIndex;
        if (Game()) AddToReleaseWaitList(Game()->GetObjectManager().Instance(bag));
    }
    PlayAt("Monsters/Shared/Gib", transform.position);
    if (Game()) Game()->SpawnParticleEmitter("blood_gib_01", centre);
    hidden = true;
}

void Monster::DoDeathEffect() {
    if (deathEffectActive) return;
    deathEffectActive = true;
    PlayAt("Monsters/Shared/Disappear", transform.position);
    Properties::const_iterator where;
    if (properties.Find(Hash("death_effect1"), where)) StartDeathEffect("death_effect1");
    if (properties.Find(Hash("death_effect2"), where)) StartDeathEffect("death_effect2");
}

void Monster::StartDeathEffect(const std::string &key) {
    if (key.empty()) return;
    std::string effect;
    if (properties.Get<std::string>(key, effect) && Game()) Game()->SpawnParticleEmitter(effect, transform.position);
}

void Monster::TickDeathEffect() {
    if (!deathEffectActive) return;
    ++deathEffectFrames;
    if (deathEffectFrames >= kDissolveTicks) hidden = true;
}

void Monster::BurstThrownBalls() {
    // Bursting releases a ball: a copy is walked.
    const std::vector<boost::weak_ptr<GameObject> > thrown(releaseWaitList);
    for (const boost::weak_ptr<GameObject> &ref : thrown)
        if (Fireball *ball = dynamic_cast<Fireball *>(ref.lock().get())) ball->Burst();
}

void Monster::AddToReleaseWaitList(boost::shared_ptr<GameObject> object) {
    if (object) releaseWaitList.push_back(object);
}

void Monster::ReleaseWhenSpawnedObjectsHaveGone() {
    for (const boost::weak_ptr<GameObject> &spawned : releaseWaitList)
        if (!spawned.expired()) return;
    ReleaseFromManager();
}
