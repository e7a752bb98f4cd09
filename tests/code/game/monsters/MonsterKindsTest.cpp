// What every monster kind shares with the others: hits in whole points, one
// death however often it is killed, the dissolve or the gibs after it, its
// sizes and mover read from its table, and its opening state.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "MonsterKit.h"
#include "code/game/monsters/Fiend.h"
#include "code/game/monsters/Maggot.h"
#include "code/game/monsters/Wisp.h"
#include "code/game/monsters/Zguard.h"
#include "code/game/monsters/Zombie.h"
#include "code/game/monsters/demons/BossZodev.h"
#include "code/game/monsters/demons/Vazireru.h"
#include "code/game/monsters/demons/VuraZezuro.h"
#include "code/game/monsters/demons/Zazuvera.h"
#include "code/game/monsters/demons/Zodev.h"

using namespace monstertest;

namespace {

enum Opening { kRisesWhenAsked, kAlwaysRises, kNeverRises };

// What sets one kind apart in the shared cases, beyond its row in the kinds
// table: its class, its death animation (none where the level script ends
// it with "Die"), how it opens and in which state, the state of a scripted
// animation (-1: none), whether it has a mover, whether it starts shrugging
// hits off, and the height a table without one gives.
struct Traits {
    const char *className;
    const char *deathAnim;
    Opening opening;
    int openingState;
    int scriptedState;
    bool hasMover;
    bool damageStartsOff;
    float missingHeight;
};

template <class T>
struct KindOf {
    static const Traits kRow;
    static const MonsterKindFacts &Facts() { return *FindMonsterKind(kRow.className); }
};

template <>
const Traits KindOf<Zombie>::kRow = {"Zombie", "death", kRisesWhenAsked, Zombie::kSight, -1, true, false, 56};
template <>
const Traits KindOf<Fiend>::kRow = {"Fiend", "death1", kRisesWhenAsked, Fiend::kSight, -1, true, false, 56};
template <>
const Traits KindOf<Maggot>::kRow = {"Maggot", "death", kRisesWhenAsked, Maggot::kSight, -1, true, false, 56};
template <>
const Traits KindOf<Zguard>::kRow = {"Zguard", "death", kRisesWhenAsked, Zguard::kSight, -1, true, false, 56};
template <>
const Traits KindOf<Wisp>::kRow = {"Wisp", "death", kNeverRises, Wisp::kIdle, -1, false, false, 56};
template <>
const Traits KindOf<Zodev>::kRow = {"Zodev", "death", kRisesWhenAsked, Zodev::kSight, Zodev::kSpecialAnim,
                                    true, false, 56};
template <>
const Traits KindOf<BossZodev>::kRow = {"BossZodev", "death", kRisesWhenAsked, BossZodev::kSight,
                                        BossZodev::kSpecialAnim, true, false, 32};
template <>
const Traits KindOf<Zazuvera>::kRow = {"Zazuvera", "death", kAlwaysRises, Zazuvera::kSight,
                                       Zazuvera::kSpecialAnim, true, false, 56};
template <>
const Traits KindOf<VuraZezuro>::kRow = {"VuraZezuro", nullptr, kAlwaysRises, VuraZezuro::kSight,
                                         VuraZezuro::kSpecialAnim, true, true, 56};
template <>
const Traits KindOf<Vazireru>::kRow = {"Vazireru", "death", kAlwaysRises, Vazireru::kSight, Vazireru::kSpecialAnim,
                                       true, false, 56};

// The game's "MonsterDied" and the monsters' "Dying", in the order heard.
struct DeathLog {
    struct Listener : EventClient<Properties> {
        Listener(std::vector<std::string> &into, const char *event) : heard(into), event(event) {}
        void On(Properties &) { heard.push_back(event); }
        std::vector<std::string> &heard;
        std::string event;
    };
    void Listen(EventHost<Properties> *host, const char *event) {
        listeners.emplace_back(new Listener(heard, event));
        listeners.back()->Subscribe(host, event, fastdelegate::MakeDelegate(listeners.back().get(), &Listener::On));
    }
    int Count(const std::string &event) const {
        int n = 0;
        for (const std::string &e : heard) n += e == event;
        return n;
    }
    std::vector<std::string> heard;
    std::vector<std::unique_ptr<Listener> > listeners;
};

// One model with every animation the kinds play at their start and end,
// short enough that a death is over in a few ticks.
template <class T>
class MonsterKindTest : public MonsterTest {
protected:
    typedef KindOf<T> Kind;

    MonsterKindTest() {
        Monster::sFireballQueue.Reset();
        game.AddEvent("MonsterDied");
        deaths.Listen(&game, "MonsterDied");
    }
    ~MonsterKindTest() override { Monster::sFireballQueue.Reset(); }
    void SetUp() override {
        MonsterTest::SetUp();
        CacheModel("kind", {{"sight", 4},  {"wave", 4},  {"idle", 4},  {"walk", 4},   {"run", 4},
                            {"range", 4},  {"pain1", 3}, {"pain2", 3}, {"pain3", 3},  {"death", 4},
                            {"death1", 4}, {"fire1", 4}, {"melee1", 8}, {"melee2", 8}, {"range_attack", 4}});
    }

    // Far from the player at the origin, hit by every hit, and unless asked
    // for its own pain chance quiet (no pain).
    boost::shared_ptr<T> Make(const std::string &name, const std::string &keys = "{}", bool ownPain = false) {
        Properties p = At(Vector3(0.0f, 0.0f, 100.0f), Table(keys));
        p.Set("modelname", "kind");
        float chance = 0.0f;
        if (!ownPain && !p.Get<float>("pain_chance", chance)) p.Set<float>("pain_chance", -1.0f);
        p.Set("spawn_func_name", "Summon");
        boost::shared_ptr<T> monster = SpawnAs<T>(Kind::kRow.className, name, p);
        if (!monster) return monster;
        // The staged boss shrugs hits off until its script says otherwise.
        if (Kind::kRow.damageStartsOff) monster->RecvMessage("EnableTakeDamage");
        deaths.Listen(monster.get(), "Dying");
        return monster;
    }
    // From dying to dead: the death animation's end, or the script's "Die".
    bool ToDead(T &monster) {
        if (!Kind::kRow.deathAnim) monster.RecvMessage("Die");
        return TickUntil([&] { return monster.state == T::kDead; }, 40);
    }

    DeathLog deaths;
};

typedef ::testing::Types<Zombie, Fiend, Maggot, Zguard, Wisp, Zodev, BossZodev, Zazuvera, VuraZezuro, Vazireru>
    Kinds;
TYPED_TEST_SUITE(MonsterKindTest, Kinds);

}  // namespace

TYPED_TEST(MonsterKindTest, HitsAreTakenInWholePoints) {
    struct Case {
        float damage;
        int health;
    } cases[] = {{0.9f, 100}, {10.7f, 90}, {-5.0f, 105}};
    int i = 0;
    for (const Case &c : cases) {
        boost::shared_ptr<TypeParam> m = this->Make("m" + std::to_string(i++));
        ASSERT_TRUE(m);
        const int before = m->state;
        this->Damage(*m, c.damage);
        EXPECT_EQ(m->health, c.health) << c.damage;
        EXPECT_EQ(m->state, before) << c.damage;
    }
}

TYPED_TEST(MonsterKindTest, ItsPainChanceAndDelayAreTheKindsUnlessItsTableGivesThem) {
    typedef KindOf<TypeParam> Kind;
    boost::shared_ptr<TypeParam> m = this->Make("m", "{}", true);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->painChance, Kind::Facts().painChance);
    EXPECT_EQ(m->painDelay, Kind::Facts().painDelay);
}

TYPED_TEST(MonsterKindTest, AHitWithoutItsDamageCostsTheKindsOwnAmount) {
    typedef KindOf<TypeParam> Kind;
    boost::shared_ptr<TypeParam> m = this->Make("m");
    ASSERT_TRUE(m);
    Properties payload;
    payload.Set<float>("painMultiplier", 1.0f);
    m->RecvMessage("TakeDamage", payload);
    EXPECT_EQ(m->health, 100 - int(Kind::Facts().hitRule.damageWhenMissing));
    const bool reported = this->lines.Errors().find("Missing required property 'damage'") != std::string::npos;
    EXPECT_EQ(reported, Kind::Facts().hitRule.damageRequired);
}

TYPED_TEST(MonsterKindTest, TwoKillingHitsAnnounceOneDeathThenItDissolvesAndGoes) {
    typedef KindOf<TypeParam> Kind;
    // One point, so the staged boss's last stage and its death come in one hit.
    boost::shared_ptr<TypeParam> m = this->Make("m", "{ health = 1, do_gib = false }");
    this->Damage(*m, 12.0f);
    this->Damage(*m, 12.0f);
    EXPECT_EQ(this->deaths.heard, (std::vector<std::string>{"MonsterDied", "Dying"}));
    EXPECT_EQ(m->state, TypeParam::kDying);
    EXPECT_TRUE(m->hasDied);
    EXPECT_FALSE(m->IsInFireballQueue());
    if (Kind::kRow.deathAnim) {
        EXPECT_EQ(m->modelController.GetAnimationName(), Kind::kRow.deathAnim);
        EXPECT_EQ(this->sound->names.back(), Kind::Facts().sounds.death);
    }

    ASSERT_TRUE(this->ToDead(*m));
    EXPECT_TRUE(m->deathEffectActive);
    EXPECT_EQ(this->sound->Count("Monsters/Shared/Disappear"), 1);
    this->Damage(*m, 12.0f);
    EXPECT_EQ(this->deaths.heard.size(), 2u);
    EXPECT_TRUE(this->TickUntil([&] { return !this->Alive("m"); }, 80));
    EXPECT_EQ(this->deaths.heard.size(), 2u);

    // Nor when the player's death has since put it in another state.
    boost::shared_ptr<TypeParam> late = this->Make("late", "{ health = 1, do_gib = false }");
    this->Damage(*late, 12.0f);
    Properties none;
    late->OnPlayerDiedEV(none);
    this->Damage(*late, 12.0f);
    EXPECT_EQ(this->deaths.heard.size(), 4u);
}

TYPED_TEST(MonsterKindTest, KilledHardEnoughItBurstsInsteadOfDyingAloud) {
    typedef KindOf<TypeParam> Kind;
    if (!Kind::kRow.deathAnim) GTEST_SKIP() << "its script ends it";
    boost::shared_ptr<TypeParam> m = this->Make("m", "{ health = 10, do_gib = true, gib_threshold = -10 }");
    this->Damage(*m, 30.0f);
    EXPECT_EQ(this->deaths.Count("MonsterDied"), 1);
    EXPECT_TRUE(m->IsHidden());
    EXPECT_EQ(this->sound->Count("Monsters/Shared/Gib"), 1);
    EXPECT_EQ(this->sound->Count(Kind::Facts().sounds.death), 0);
    this->game.Tick(20);
    EXPECT_FALSE(m->deathEffectActive);
}

// A level may play an animation on a monster that has died (on its "Dying",
// or later): hits meanwhile must not kill it again.
TYPED_TEST(MonsterKindTest, ADeadMonsterHitDuringAScriptedAnimationDiesOnce) {
    const int scripted = KindOf<TypeParam>::kRow.scriptedState;
    if (scripted < 0) GTEST_SKIP() << "no scripted animations";
    for (bool waitForDead : {false, true}) {
        SCOPED_TRACE(waitForDead ? "dead" : "dying");
        this->deaths.heard.clear();
        boost::shared_ptr<TypeParam> m = this->Make(waitForDead ? "late" : "early", "{ health = 1, do_gib = false }");
        this->Damage(*m, 10.0f);
        ASSERT_EQ(m->state, TypeParam::kDying);
        if (waitForDead) {
            ASSERT_TRUE(this->ToDead(*m));
        }
        Properties anim;
        anim.Set("anim", "wave");
        m->RecvMessage("PlayAnim", anim);
        EXPECT_EQ(m->state, scripted);
        for (int hit = 0; hit < 3; ++hit) {
            this->Damage(*m, 10.0f);
            this->game.Tick();
        }
        EXPECT_EQ(this->deaths.heard, (std::vector<std::string>{"MonsterDied", "Dying"}));
    }
}

TYPED_TEST(MonsterKindTest, SizesLeftAtZeroTakeTheKindsAndTheMoverStartsOnThePlayer) {
    typedef KindOf<TypeParam> Kind;
    MonsterKindFacts::WhenZero given;
    given.speed = 3.0f;
    given.eye = 30.0f;
    given.height = 20.0f;
    given.radius = 12.0f;
    struct Case {
        const char *keys;
        MonsterKindFacts::WhenZero sizes;
    } cases[] = {{"{ speed = 0, eyeoffsety = 0, height = 0, radius = 0, melee_range = 30 }", Kind::Facts().whenZero},
                 {"{ speed = 3, eyeoffsety = 30, height = 20, radius = 12, melee_range = 30 }", given}};
    int i = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys);
        boost::shared_ptr<TypeParam> m = this->Make("m" + std::to_string(i++), c.keys);
        ASSERT_TRUE(m);
        EXPECT_TRUE(m->IsMonster());
        EXPECT_EQ(m->speed, c.sizes.speed);
        EXPECT_EQ(m->eyeOffset.y, c.sizes.eye);
        EXPECT_EQ(m->height, c.sizes.height);
        EXPECT_EQ(m->bodySphere.radius, c.sizes.radius);
        if (!Kind::kRow.hasMover) {
            EXPECT_EQ(m->GetSeekMover(), nullptr);
            continue;
        }
        EXPECT_EQ(m->GetSeekMover(), &m->seekMover);
        EXPECT_EQ(m->seekMover.GetTarget(), this->player);
        EXPECT_EQ(m->seekMover.targetRadius, 30.0f);
        EXPECT_EQ(m->seekMover.GetBoundsRadius(), c.sizes.radius);
        EXPECT_EQ(m->seekMover.GetPos().z, 100.0f);
    }
    // A height left out is the base's, unless the kind counts it as 0.
    EXPECT_EQ(this->Make("bare")->height, Kind::kRow.missingHeight);
}

TYPED_TEST(MonsterKindTest, ItRisesWhenItsKindAndTableSaySo) {
    typedef KindOf<TypeParam> Kind;
    boost::shared_ptr<TypeParam> asked = this->Make("asked", "{ do_sight = true, sight_anim = 'wave' }");
    boost::shared_ptr<TypeParam> plain = this->Make("plain");
    switch (Kind::kRow.opening) {
        case kRisesWhenAsked:
            EXPECT_EQ(asked->state, Kind::kRow.openingState);
            EXPECT_EQ(asked->modelController.GetAnimationName(), "wave");
            EXPECT_NE(plain->state, Kind::kRow.openingState);
            break;
        case kAlwaysRises:
            EXPECT_EQ(asked->modelController.GetAnimationName(), "wave");
            EXPECT_EQ(plain->state, Kind::kRow.openingState);
            EXPECT_EQ(plain->modelController.GetAnimationName(), "sight");
            break;
        case kNeverRises:
            EXPECT_EQ(asked->state, Kind::kRow.openingState);
            EXPECT_EQ(plain->state, Kind::kRow.openingState);
            EXPECT_EQ(plain->modelController.GetAnimationName(), "idle");
            break;
    }
}

namespace {

// The kinds as the game registers them: every spawn gets its kind's defaults.
class MonsterKindDefaultsTest : public MonsterTest {
protected:
    MonsterKindDefaultsTest() : MonsterTest(false) { game.AddEvent("MonsterDied"); }
    void SetUp() override {
        MonsterTest::SetUp();
        for (const MonsterKindFacts *kind : MonsterKinds()) {
            std::string model;
            if (Default(*kind, "modelname", model))
                CacheModel(model, {{"sight", 4}, {"idle", 4}, {"walk", 4}, {"run", 4}, {"death", 4}});
        }
    }
    ~MonsterKindDefaultsTest() override { Monster::sFireballQueue.Reset(); }

    template <class T>
    static bool Default(const MonsterKindFacts &kind, const std::string &key, T &out) {
        for (const std::pair<std::string, boost::any> &entry : kind.spawnDefaults) {
            if (entry.first != key) continue;
            if (const T *value = boost::any_cast<T>(&entry.second)) out = *value;
            return true;
        }
        return false;
    }
    boost::shared_ptr<Monster> SpawnOf(const MonsterKindFacts &kind, const std::string &name,
                                       const std::string &keys) {
        Properties p = At(Vector3(0.0f, 0.0f, 100.0f), Table(keys));
        p.Set("spawn_func_name", "Summon");
        return boost::dynamic_pointer_cast<Monster>(Spawn(kind.className, name, p));
    }
};

// Two bags hold the same keys with values of the same type and value.
::testing::AssertionResult SameBag(const Properties &a, const Properties &b) {
    if (a.Size() != b.Size()) return ::testing::AssertionFailure() << a.Size() << " keys against " << b.Size();
    for (Properties::const_iterator x = a.Begin(), y = b.Begin(); x != a.End(); ++x, ++y) {
        if (x->first != y->first) return ::testing::AssertionFailure() << "the keys differ";
        if (x->second.type() != y->second.type()) return ::testing::AssertionFailure() << "a value's type differs";
        const float *fx = boost::any_cast<float>(&x->second), *fy = boost::any_cast<float>(&y->second);
        const bool *bx = boost::any_cast<bool>(&x->second), *by = boost::any_cast<bool>(&y->second);
        const std::string *sx = boost::any_cast<std::string>(&x->second), *sy = boost::any_cast<std::string>(&y->second);
        if ((fx && *fx != *fy) || (bx && *bx != *by) || (sx && *sx != *sy))
            return ::testing::AssertionFailure() << "a value differs" << (fx ? " (" + std::to_string(*fx) + ")" : "");
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST_F(MonsterKindDefaultsTest, EveryKindHasOneRowAndIsRegisteredFromIt) {
    std::set<std::string> names;
    for (const MonsterKindFacts *kind : MonsterKinds()) {
        SCOPED_TRACE(kind->className);
        EXPECT_TRUE(names.insert(kind->className).second);
        EXPECT_EQ(FindMonsterKind(kind->className), kind);
        EXPECT_TRUE(SpawnOf(*kind, "k_" + kind->className, "{}"));
    }
    EXPECT_EQ(FindMonsterKind("Gib"), nullptr);
}

// A bare spawn (a planted script's, say) gets the whole row; a spawn that
// gives a key keeps its own.
TEST_F(MonsterKindDefaultsTest, MissingKeysGetTheKindsRowAndGivenKeysAreKept) {
    for (const MonsterKindFacts *kind : MonsterKinds()) {
        SCOPED_TRACE(kind->className);
        boost::shared_ptr<Monster> bare = SpawnOf(*kind, "bare_" + kind->className, "{}");
        ASSERT_TRUE(bare);
        for (const std::pair<std::string, boost::any> &entry : kind->spawnDefaults) {
            SCOPED_TRACE(entry.first);
            typedef UtilMap<std::string, boost::any> Map;
            Properties expected, got;
            static_cast<Map &>(expected).Set(entry.first, entry.second);
            boost::any value;
            const bool present = static_cast<const Map &>(bare->properties).Get(entry.first, value);
            ASSERT_TRUE(present);
            static_cast<Map &>(got).Set(entry.first, value);
            EXPECT_TRUE(SameBag(got, expected));
        }
        float health = 0.0f, speed = 0.0f;
        ASSERT_TRUE(Default(*kind, "health", health));
        EXPECT_EQ(bare->health, int(health));
        if (Default(*kind, "speed", speed)) {
            EXPECT_EQ(bare->speed, speed);
        }
        EXPECT_EQ(bare->painChance, kind->painChance);

        boost::shared_ptr<Monster> given =
            SpawnOf(*kind, "given_" + kind->className, "{ health = 7, speed = 2.5, modelname = 'kind' }");
        ASSERT_TRUE(given);
        EXPECT_EQ(given->health, 7);
        EXPECT_EQ(given->speed, 2.5f);
        std::string model;
        EXPECT_TRUE(given->properties.Get<std::string>("modelname", model));
        EXPECT_EQ(model, "kind");
    }
}

// The keys each kind's spawn helper wrote out before the kinds table held
// them, as a script gave them: a spawn of only what differs gets the very
// same bag. The demons' and the Zazuvera's helpers also gave a pain chance
// over the class's own; that chance is now the kind's own.
TEST_F(MonsterKindDefaultsTest, TheRowGivesTheBagTheSpawnHelpersBuilt) {
    const char *const place = "classname = '%s', name = 'm', tx = 1, ty = 2, tz = 3";
    struct Case {
        const char *className;
        const char *helperKeys;
    } cases[] = {
        {"Zombie", "modelname = 'zombie', auto_face_player = true, speed = 1.6, health = 24, melee_damage = 5,"
                   "height = 36.8, radius = 17.6, headradius = 8,"
                   "headoffsetx = 0, headoffsety = 59.2, headoffsetz = 6.4, eyeoffsety = 51.2"},
        {"Fiend", "modelname = 'fiend', auto_face_player = true, speed = 1.92, health = 30, melee_range = 48,"
                  "melee_damage = 5, height = 35.2, radius = 16, headradius = 7.04,"
                  "headoffsetx = 0, headoffsety = 60.16, headoffsetz = 1.92, eyeoffsety = 72,"
                  "fireball_damage = 3, fireball_spacing_seconds = 3"},
        {"Maggot", "modelname = 'maggot', auto_face_player = true, do_sight = true, speed = 1.92, health = 20,"
                   "melee_damage = 1, height = 14.4, radius = 19.2, headradius = 9.6, headoffsetx = 0,"
                   "headoffsety = 19.84, headoffsetz = 25.6, eyeoffsety = 22.4"},
        {"Wisp", "modelname = 'wisp', health = 4, radius = 19.2, melee_range = 80, melee_damage = 1,"
                 "height = 0, headradius = 6.4, headoffsety = 0, eyeoffsety = 0"},
        {"Zguard", "modelname = 'zguard', auto_face_player = true, speed = 3.84, health = 30, height = 32,"
                   "radius = 14.4, headradius = 6.4, headoffsetx = 0, headoffsety = 72, headoffsetz = 0,"
                   "eyeoffsety = 72, crosshair = 'zguard_ch', damage_per_shot = 1, num_shots_min = 2,"
                   "num_shots_max = 4, cover_time_min = 2, cover_time_max = 4"},
        {"Zodev", "modelname = 'zodev', auto_face_player = true, do_sight = true, speed = 3.84, health = 40,"
                  "melee_damage = 6, height = 44.8, radius = 24, headradius = 9.6, headoffsetx = 0,"
                  "headoffsety = 73.6, headoffsetz = 11.2, eyeoffsety = 70.4, do_gib = true, gib_threshold = -15"},
        {"BossZodev", "modelname = 'zodev', auto_face_player = true, do_sight = true, speed = 3.84, health = 40,"
                      "melee_damage = 6, height = 44.8, radius = 24, headradius = 9.6, headoffsetx = 0,"
                      "headoffsety = 73.6, headoffsetz = 11.2, eyeoffsety = 70.4, do_gib = true,"
                      "gib_threshold = -15"},
        {"Zazuvera", "modelname = 'zazuvera', auto_face_player = true, health = 60, speed = 1.92, height = 44.8,"
                     "radius = 19.2, melee_range = 48, headradius = 8, headoffsetx = 0, headoffsety = 73.6,"
                     "headoffsetz = 1.92, eyeoffsety = 67.2, fireball_damage = 3, spawn_time = 1.2,"
                     "max_children = 2"},
        {"Vazireru", "modelname = 'vazireru', auto_face_player = true, speed = 1.28, health = 30, melee_damage = 1,"
                     "fireball_damage = 2, melee_range = 48, height = 38.4, radius = 16, headradius = 7.04,"
                     "headoffsetx = 0, headoffsety = 67.2, headoffsetz = 1.92, eyeoffsety = 60.8, pause_sec = 2.5"},
        {"VuraZezuro", "modelname = 'vurazezuro', auto_face_player = true, use_boss_meter = true, health = 600,"
                       "speed = 3.84, melee_damage = 12, fireball_damage = 8, height = 76.8, radius = 41.6,"
                       "headradius = 17.6, headoffsetx = 0, headoffsety = 128, headoffsetz = 9.6,"
                       "eyeoffsety = 121.6, attack_melee_chance = 0.3, next_stage_wait_sec = 1.5,"
                       "death_effect1 = 'explosion_smoke_01'"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.className);
        const MonsterKindFacts *kind = FindMonsterKind(c.className);
        ASSERT_TRUE(kind);
        char buffer[64];
        snprintf(buffer, sizeof buffer, place, c.className);
        const std::string placed = buffer;
        Properties before = Table("{ " + placed + ", " + c.helperKeys + " }");
        Properties after = Table("{ " + placed + " }");
        EXPECT_TRUE(SameBag(WithKindDefaults(after, *kind), before));
    }
    EXPECT_EQ(ZodevKind().painChance, float(0.4));
    EXPECT_EQ(BossZodevKind().painChance, float(0.4));
    EXPECT_EQ(ZazuveraKind().painChance, float(0.1));
}
