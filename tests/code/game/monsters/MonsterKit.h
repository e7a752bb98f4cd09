#pragma once

#include <algorithm>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../objects/VisKit.h"
#include "Engine/Event.h"
#include "Game/GameObject.h"
#include "Engine/FactoryCreators.h"
#include "code/game/monsters/Fireball.h"
#include "code/game/monsters/Gib.h"
#include "code/game/monsters/Monster.h"
#include "code/game/monsters/Zombie.h"
#include "code/game/level/TolvaneScene.h"
#include "kit/SilentSound.h"

namespace monstertest {

using namespace vistest;

// Caches under name a model that is only its box (and an "idle" of one
// frame): a screen, a block or a crate in the way of the player's sight.
inline void CacheBoxModel(ResourceManager &resources, const std::string &name, const Vector3 &mins,
                          const Vector3 &maxs) {
    class Box : public FakeModel {
    public:
        Box(const Vector3 &mins, const Vector3 &maxs) : FakeModel(none, {{"idle", 1}}), mins(mins), maxs(maxs) {}
        bool GetBounds(Vector3 &lo, Vector3 &hi) const override {
            lo = mins;
            hi = maxs;
            return true;
        }
        Properties none;
        Vector3 mins, maxs;
    };
    boost::shared_ptr<Model> box(new Box(mins, maxs));
    box->name = name;
    resources.models.objects.Set(name, box);
}

// A face of the level seen from both sides: two triangles each way.
inline void AddQuad(std::vector<VertexPosClrTex> &vertices, std::vector<unsigned short> &set, const Vector3 &a,
                    const Vector3 &b, const Vector3 &c, const Vector3 &d) {
    const unsigned short base = static_cast<unsigned short>(vertices.size());
    for (const Vector3 &p : {a, b, c, d}) {
        VertexPosClrTex v{};
        v.x = p.x;
        v.y = p.y;
        v.z = p.z;
        vertices.push_back(v);
    }
    for (unsigned short i : {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2}) set.push_back(static_cast<unsigned short>(base + i));
}

// The player as the monsters see him: a position, a "Died" event, and a
// record of what he is sent. He may already be held by someone else.
class PlayerDouble : public GameObject {
public:
    explicit PlayerDouble(Properties &props) : GameObject(props) {
        AddEvent("Died");
        HandleMessage("TakeDamage", fastdelegate::MakeDelegate(this, &PlayerDouble::MSG_TakeDamage));
        HandleMessage("Constricted", fastdelegate::MakeDelegate(this, &PlayerDouble::MSG_Constricted));
        HandleMessage("ShowDodge", fastdelegate::MakeDelegate(this, &PlayerDouble::MSG_ShowDodge));
        HandleMessage("HideDodge", fastdelegate::MakeDelegate(this, &PlayerDouble::MSG_HideDodge));
        HandleMessage("LetGo", fastdelegate::MakeDelegate(this, &PlayerDouble::MSG_LetGo));
    }
    static boost::shared_ptr<GameObject> Create(Properties &p) {
        return boost::shared_ptr<GameObject>(new PlayerDouble(p));
    }
    void OnFrameTick() override {}
    void MSG_TakeDamage(Properties &payload) {
        float damage = 0.0f;
        payload.Get<float>("damage", damage);
        hits.push_back(damage);
        std::string by;
        payload.Get<std::string>("attacker", by);
        attackers.push_back(by);
    }
    void MSG_ShowDodge(Properties &) { ++dodgeOffers; }
    void MSG_HideDodge(Properties &) { --dodgeOffers; }
    void MSG_Constricted(Properties &payload) {
        std::string by;
        payload.Get<std::string>("constrictor", by);
        constrictors.push_back(by);
        if (alreadyHeld) payload.Set<bool>("AlreadyConstricted", true);
    }
    void MSG_LetGo(Properties &payload) {
        std::string by;
        payload.Get<std::string>("constrictor", by);
        lettersGo.push_back(by);
    }
    std::vector<float> hits;
    std::vector<std::string> attackers;
    // The grabbers that let him go.
    std::vector<std::string> lettersGo;
    std::vector<std::string> constrictors;
    bool alreadyHeld = false;
    // Dodge offers shown and not yet withdrawn.
    int dodgeOffers = 0;
};

// The base alone, of a kind with no numbers and no defaults: counts its
// behaviour's ticks and its news of the player's death.
inline const MonsterKindFacts &PlainKind() {
    static const MonsterKindFacts kind;
    return kind;
}
class PlainMonster : public Monster {
public:
    explicit PlainMonster(Properties &props) : Monster(props, PlainKind(), LifeStates{0, 1, 2}) {}
    static boost::shared_ptr<GameObject> Create(Properties &p) {
        return boost::shared_ptr<GameObject>(new PlainMonster(p));
    }
    void MonsterTick() override { ++behaviourTicks; }
    void OnPlayerDied() override { ++playerDeaths; }
    int behaviourTicks = 0;
    int playerDeaths = 0;
};

class RecordingSound : public testkit::SilentSound {
public:
    void PlaySound(const char *name, const Vector3 &at) override {
        names.push_back(name);
        places.push_back(at);
    }
    int Count(const std::string &name) const {
        int n = 0;
        for (const std::string &s : names) n += s == name;
        return n;
    }
    std::vector<std::string> names;
    // Where each of names was played.
    std::vector<Vector3> places;
};

// A game double with the monsters registered, a recorded sound service,
// the player at the origin, and cached models with short animations.
// A monster's wait at reach as the rides judge it: it runs while the
// monster stands within reach unseen, and ends once it is seen or has stayed
// out of reach a fifth of a second (6 ticks running).
struct ReachWait {
    int unseen = 0, out = 0, longest = 0;
    void Look(bool within, bool seen) {
        out = within ? 0 : out + 1;
        if (seen || out >= 6)
            unseen = 0;
        else if (within || unseen > 0)
            ++unseen;
        longest = std::max(longest, unseen);
    }
};

class MonsterTest : public VisTest {
protected:
    MonsterTest() : savedSound(gSound), sound(new RecordingSound) {
        gSound = sound;
        RegisterMonsterObjects(game.objects.factory);
        game.objects.factory.Register("PlayerDouble", &PlayerDouble::Create);
        game.objects.factory.Register("PlainMonster", &PlainMonster::Create);
    }
    ~MonsterTest() override { gSound = savedSound; }

    void SetUp() override {
        const std::map<std::string, unsigned> zombieAnims = {
            {"idle", 4},   {"walk", 4},    {"sight", 4},  {"swing1", 8}, {"swing2", 16}, {"swing3", 9},
            {"swing4", 21}, {"pain1", 3},  {"pain2", 3},  {"pain3", 3},  {"death", 4},   {"grab", 4},
            {"shake", 4},  {"release", 4}};
        for (const char *kind : {"zombie", "fatty", "zjump", "walker"}) CacheModel(kind, zombieAnims);
        for (int i = 1; i <= 6; ++i) CacheModel("gibs_0" + std::to_string(i), {{"idle", 1}});
        player = boost::dynamic_pointer_cast<PlayerDouble>(Spawn("PlayerDouble", "player1"));
        game.player = player;
        // The kinds' behaviour is checked without a view, where nothing is
        // out of the player's sight; the tests of sight place the camera.
        game.withCamera = false;
    }

    boost::shared_ptr<Zombie> MakeZombie(const std::string &name, const std::string &keys = "{}",
                                         const Vector3 &at = Vector3(0.0f, 0.0f, 100.0f)) {
        Properties p = At(at, Table(keys));
        std::string model;
        if (!p.Get<std::string>("modelname", model)) p.Set("modelname", "zombie");
        return SpawnAs<Zombie>("Zombie", name, p);
    }
    boost::shared_ptr<PlainMonster> MakePlain(const std::string &name, const std::string &keys = "{}",
                                              const Vector3 &at = Vector3()) {
        Properties p = At(at, Table(keys));
        std::string model;
        if (!p.Get<std::string>("modelname", model)) p.Set("modelname", "zombie");
        return SpawnAs<PlainMonster>("PlainMonster", name, p);
    }
    static void Damage(GameObject &object, float amount, const char *extra = nullptr, float painMultiplier = 1.0f) {
        Properties payload;
        payload.Set<float>("damage", amount);
        payload.Set<float>("painMultiplier", painMultiplier);
        if (extra) payload.Set<bool>(extra, true);
        object.RecvMessage("TakeDamage", payload);
    }
    // The player's view from the eye toward a point (up is +y); nothing
    // outside it reaches him.
    void LookFrom(const Vector3 &eye, const Vector3 &at) {
        game.withCamera = true;
        game.camera.LookAt(eye, at, Vector3(0.0f, 1.0f, 0.0f));
        game.camera.SnapFwd();
    }
    // Ticks until the condition holds, at most a limit; true when it held.
    template <class Condition>
    bool TickUntil(Condition condition, int limit = 200) {
        for (int i = 0; i < limit; ++i) {
            if (condition()) return true;
            game.Tick();
        }
        return condition();
    }

    boost::shared_ptr<SystemModuleSound> savedSound;
    boost::shared_ptr<RecordingSound> sound;
    boost::shared_ptr<PlayerDouble> player;
};

// The player, recording each hit's payload whole.
class HitRecorder : public GameObject {
public:
    explicit HitRecorder(Properties &props) : GameObject(props) {
        AddEvent("Died");
        HandleMessage("TakeDamage", fastdelegate::MakeDelegate(this, &HitRecorder::MSG_TakeDamage));
    }
    static boost::shared_ptr<GameObject> Create(Properties &p) {
        return boost::shared_ptr<GameObject>(new HitRecorder(p));
    }
    void OnFrameTick() override {}
    void MSG_TakeDamage(Properties &payload) { hits.push_back(payload); }
    // The damage of each hit, and whether it asked for the light kick.
    static float DamageOf(const Properties &hit) {
        float damage = -1.0f;
        hit.Get<float>("damage", damage);
        return damage;
    }
    static bool KicksLight(const Properties &hit) {
        bool kick = false;
        return hit.Get<bool>("kicklight", kick) && kick;
    }
    std::vector<Properties> hits;
};

// Counts one event of a host.
struct EventCounter : EventClient<Properties> {
    EventCounter(EventHost<Properties> *host, const char *event) {
        Subscribe(host, event, fastdelegate::MakeDelegate(this, &EventCounter::On));
    }
    void On(Properties &) { ++count; }
    int count = 0;
};

}  // namespace monstertest
