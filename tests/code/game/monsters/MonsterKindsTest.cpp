// What every monster kind shares with the others: built from its table
// alone, hits in whole points, one death however often it is killed, the
// dissolve or the gibs after it, its sizes and mover read from its table,
// and its opening state.
#include <gtest/gtest.h>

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

// The speed, eye height, body height and body radius a 0 in the table gives.
struct Sizes {
    float speed, eye, height, radius;
};

// What sets one kind's class apart in the shared cases, as the class is
// built whatever the content gives it: its class, its death animation and
// sound (none where the level script ends it with "Die"), how it opens and
// in which state, the state of a scripted animation (-1: none), whether it
// has a mover, whether it starts shrugging hits off, the sizes a 0 in its
// table gives and the height a table without one gives, what a hit whose
// payload lacks "damage" costs and whether the lack is reported, and its
// pain chance and delay when its table gives none.
struct Traits {
    const char *className;
    const char *deathAnim;
    const char *deathSound;
    Opening opening;
    int openingState;
    int scriptedState;
    bool hasMover;
    bool damageStartsOff;
    Sizes zeros;
    float missingHeight;
    int missingDamage;
    bool damageRequired;
    float painChance, painDelay;
};

template <class T>
struct KindOf {
    static const Traits kRow;
};

template <>
const Traits KindOf<Zombie>::kRow = {"Zombie", "death", "Monsters/Zombie/Fat/Death", kRisesWhenAsked, Zombie::kSight,
                                     -1, true, false, {0, 64, 48, 24}, 56, 1, true, 0.9f, 0.33f};
template <>
const Traits KindOf<Fiend>::kRow = {"Fiend", "death1", "Monsters/Fiend/Death", kRisesWhenAsked, Fiend::kSight, -1, true,
                                    false, {8, 96, 56, 40}, 56, 0, true, 0.9f, 2};
template <>
const Traits KindOf<Maggot>::kRow = {"Maggot", "death", "Monsters/Maggot/Death", kRisesWhenAsked, Maggot::kSight, -1,
                                     true, false, {8, 96, 56, 40}, 56, 1, true, 0.95f, 0.5f};
template <>
const Traits KindOf<Zguard>::kRow = {"Zguard", "death", "Monsters/Zguard/Death", kRisesWhenAsked, Zguard::kSight, -1,
                                     true, false, {16, 96, 56, 40}, 56, 0, true, 0.1f, 0.1f};
template <>
const Traits KindOf<Wisp>::kRow = {"Wisp", "death", "Monsters/Wisp/Death", kNeverRises, Wisp::kIdle, -1, false, false,
                                   {0, 0, 0, 16}, 56, 1, false, 0, 0};
template <>
const Traits KindOf<Zodev>::kRow = {"Zodev", "death", "Monsters/Zodev/Death", kRisesWhenAsked, Zodev::kSight,
                                    Zodev::kSpecialAnim, true, false, {8, 96, 56, 40}, 56, 0, true, 0.5f, 0.5f};
template <>
const Traits KindOf<BossZodev>::kRow = {"BossZodev", "death", "Monsters/Zodev/Death", kRisesWhenAsked,
                                        BossZodev::kSight, BossZodev::kSpecialAnim, true, false, {8, 32, 32, 64}, 32, 0,
                                        true, 0.5f, 0.1f};
template <>
const Traits KindOf<Zazuvera>::kRow = {"Zazuvera", "death", "Monsters/Zazuvera/Death", kAlwaysRises, Zazuvera::kSight,
                                       Zazuvera::kSpecialAnim, true, false, {8, 96, 56, 40}, 56, 0, true, 0.05f, 0.5f};
template <>
const Traits KindOf<VuraZezuro>::kRow = {"VuraZezuro", nullptr, nullptr, kAlwaysRises, VuraZezuro::kSight,
                                         VuraZezuro::kSpecialAnim, true, true, {8, 96, 56, 40}, 56, 0, true, 0.1f,
                                         0.5f};
template <>
const Traits KindOf<Vazireru>::kRow = {"Vazireru", "death", "Monsters/Vazireru/Death", kAlwaysRises, Vazireru::kSight,
                                       Vazireru::kSpecialAnim, true, false, {8, 96, 56, 40}, 56, 1, true, 0.95f, 0.5f};

// A kind's class built with a row the test makes, as the object factory
// builds it with its own.
template <class T>
struct VariantOf {
    static const MonsterKindFacts *row;
    static boost::shared_ptr<GameObject> Build(Properties &props) {
        return boost::shared_ptr<GameObject>(new T(props, *row));
    }
};
template <class T>
const MonsterKindFacts *VariantOf<T>::row = nullptr;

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

TYPED_TEST(MonsterKindTest, ItsPainChanceAndDelayAreTheClasssUnlessItsTableGivesThem) {
    typedef KindOf<TypeParam> Kind;
    boost::shared_ptr<TypeParam> m = this->Make("m", "{}", true);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->painChance, Kind::kRow.painChance);
    EXPECT_EQ(m->painDelay, Kind::kRow.painDelay);
    // A kind that knows no pain reads no pain keys.
    if (Kind::kRow.painDelay == 0.0f) return;
    boost::shared_ptr<TypeParam> given = this->Make("given", "{ pain_chance = 0.25, pain_delay = 3 }", true);
    ASSERT_TRUE(given);
    EXPECT_EQ(given->painChance, 0.25f);
    EXPECT_EQ(given->painDelay, 3.0f);
}

// The object factory builds a monster from the table as given, as it does
// every class: a table that names only the class, the name and the place
// gets none of the numbers the content spawns the kind with, but the class's
// own (the monster base's health, the zero rule's sizes, the class's pain
// chance) and a melee range of 0, derived from a radius left out.
TYPED_TEST(MonsterKindTest, ABareTableBuildsTheClassAsItIsWithoutTheContentsNumbers) {
    typedef KindOf<TypeParam> Kind;
    Properties bare = this->At(Vector3(0.0f, 0.0f, 100.0f));
    bare.Set("spawn_func_name", "Summon");
    boost::shared_ptr<TypeParam> m = this->template SpawnAs<TypeParam>(Kind::kRow.className, "bare", bare);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->health, 100);
    EXPECT_EQ(m->speed, Kind::kRow.zeros.speed);
    EXPECT_EQ(m->eyeOffset.y, Kind::kRow.zeros.eye);
    EXPECT_EQ(m->height, Kind::kRow.missingHeight);
    EXPECT_EQ(m->bodySphere.radius, Kind::kRow.zeros.radius);
    EXPECT_EQ(m->meleeRange, 0.0f);
    EXPECT_EQ(m->painChance, Kind::kRow.painChance);
    EXPECT_EQ(m->painDelay, Kind::kRow.painDelay);
    std::string model;
    EXPECT_FALSE(m->properties.template Get<std::string>("modelname", model));
}

// The class is handed its row: another row of the same class (a variant by
// its numbers) builds it with that row's class values, and the class's own
// row is left as it is.
TYPED_TEST(MonsterKindTest, AnotherRowOfTheClassBuildsItWithThatRowsValues) {
    typedef KindOf<TypeParam> Kind;
    const MonsterKindFacts *own = FindMonsterKind(Kind::kRow.className);
    ASSERT_TRUE(own);
    MonsterKindFacts variant = *own;
    variant.className = "Variant";
    variant.painChance = 0.375f;
    variant.painDelay = 1.25f;
    variant.whenZero = {2.5f, 33.0f, 22.0f, 11.0f};
    variant.hitRule.damageRequired = false;
    variant.hitRule.damageWhenMissing = 3.0f;
    VariantOf<TypeParam>::row = &variant;
    this->game.objects.factory.Register("Variant", &VariantOf<TypeParam>::Build);
    Properties bare = this->At(Vector3(0.0f, 0.0f, 100.0f));
    bare.Set("spawn_func_name", "Summon");
    boost::shared_ptr<TypeParam> m = this->template SpawnAs<TypeParam>("Variant", "variant", bare);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->painChance, 0.375f);
    EXPECT_EQ(m->painDelay, 1.25f);
    EXPECT_EQ(m->speed, 2.5f);
    EXPECT_EQ(m->eyeOffset.y, 33.0f);
    EXPECT_EQ(m->bodySphere.radius, 11.0f);
    if (Kind::kRow.damageStartsOff) m->RecvMessage("EnableTakeDamage");
    Properties payload;
    payload.Set<float>("painMultiplier", 1.0f);
    m->RecvMessage("TakeDamage", payload);
    EXPECT_EQ(m->health, 100 - 3);
    EXPECT_EQ(this->lines.Errors().find("Missing required property 'damage'"), std::string::npos);
    EXPECT_EQ(own->painChance, Kind::kRow.painChance);
    EXPECT_EQ(own->painDelay, Kind::kRow.painDelay);
}

TYPED_TEST(MonsterKindTest, AHitWithoutItsDamageCostsTheKindsOwnAmount) {
    typedef KindOf<TypeParam> Kind;
    boost::shared_ptr<TypeParam> m = this->Make("m");
    ASSERT_TRUE(m);
    Properties payload;
    payload.Set<float>("painMultiplier", 1.0f);
    m->RecvMessage("TakeDamage", payload);
    EXPECT_EQ(m->health, 100 - Kind::kRow.missingDamage);
    const bool reported = this->lines.Errors().find("Missing required property 'damage'") != std::string::npos;
    EXPECT_EQ(reported, Kind::kRow.damageRequired);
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
        EXPECT_EQ(this->sound->names.back(), Kind::kRow.deathSound);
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
    EXPECT_EQ(this->sound->Count(Kind::kRow.deathSound), 0);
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
    const Sizes given = {3, 30, 20, 12};
    struct Case {
        const char *keys;
        Sizes sizes;
    } cases[] = {{"{ speed = 0, eyeoffsety = 0, height = 0, radius = 0, melee_range = 30 }", Kind::kRow.zeros},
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

class MonsterKindRowsTest : public MonsterTest {
protected:
    MonsterKindRowsTest() { game.AddEvent("MonsterDied"); }
    ~MonsterKindRowsTest() override { Monster::sFireballQueue.Reset(); }
};

}  // namespace

TEST_F(MonsterKindRowsTest, EveryKindHasOneRowAndIsRegisteredFromIt) {
    std::set<std::string> names;
    for (const MonsterKindFacts *kind : MonsterKinds()) {
        SCOPED_TRACE(kind->className);
        EXPECT_TRUE(names.insert(kind->className).second);
        EXPECT_EQ(FindMonsterKind(kind->className), kind);
        Properties p = At(Vector3(0.0f, 0.0f, 100.0f));
        p.Set("spawn_func_name", "Summon");
        EXPECT_TRUE(boost::dynamic_pointer_cast<Monster>(Spawn(kind->className, "k_" + kind->className, p)));
    }
    EXPECT_EQ(FindMonsterKind("Gib"), nullptr);
}
