// What every monster kind shares with the others: hits in whole points, one
// death however often it is killed, the dissolve or the gibs after it, its
// sizes and mover read from its table, and its opening state.
#include <gtest/gtest.h>

#include <memory>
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

// What sets one kind apart in the shared cases.
// A hit whose payload lacks "damage" costs kMissingDamage points; where the
// key is required, the lack is reported.
template <class T>
struct KindOf;

template <>
struct KindOf<Zombie> {
    static constexpr const char *kClass = "Zombie";
    static constexpr const char *kDeathAnim = "death";
    static constexpr const char *kDeathSound = "Monsters/Zombie/Fat/Death";
    static constexpr Opening kOpening = kRisesWhenAsked;
    static constexpr int kOpeningState = Zombie::kSight;
    static constexpr int kScriptedState = -1;
    static constexpr bool kHasMover = true;
    static constexpr bool kDamageStartsOff = false;
    static constexpr Sizes kZeros = {0.0f, 64.0f, 48.0f, 24.0f};
    static constexpr float kMissingHeight = 56.0f;
    static constexpr int kMissingDamage = 1;
    static constexpr bool kDamageRequired = true;
};

template <>
struct KindOf<Fiend> {
    static constexpr const char *kClass = "Fiend";
    static constexpr const char *kDeathAnim = "death1";
    static constexpr const char *kDeathSound = "Monsters/Fiend/Death";
    static constexpr Opening kOpening = kRisesWhenAsked;
    static constexpr int kOpeningState = Fiend::kSight;
    static constexpr int kScriptedState = -1;
    static constexpr bool kHasMover = true;
    static constexpr bool kDamageStartsOff = false;
    static constexpr Sizes kZeros = {8.0f, 96.0f, 56.0f, 40.0f};
    static constexpr float kMissingHeight = 56.0f;
    static constexpr int kMissingDamage = 0;
    static constexpr bool kDamageRequired = true;
};

template <>
struct KindOf<Maggot> {
    static constexpr const char *kClass = "Maggot";
    static constexpr const char *kDeathAnim = "death";
    static constexpr const char *kDeathSound = "Monsters/Maggot/Death";
    static constexpr Opening kOpening = kRisesWhenAsked;
    static constexpr int kOpeningState = Maggot::kSight;
    static constexpr int kScriptedState = -1;
    static constexpr bool kHasMover = true;
    static constexpr bool kDamageStartsOff = false;
    static constexpr Sizes kZeros = {8.0f, 96.0f, 56.0f, 40.0f};
    static constexpr float kMissingHeight = 56.0f;
    static constexpr int kMissingDamage = 1;
    static constexpr bool kDamageRequired = true;
};

template <>
struct KindOf<Zguard> {
    static constexpr const char *kClass = "Zguard";
    static constexpr const char *kDeathAnim = "death";
    static constexpr const char *kDeathSound = "Monsters/Zguard/Death";
    static constexpr Opening kOpening = kRisesWhenAsked;
    static constexpr int kOpeningState = Zguard::kSight;
    static constexpr int kScriptedState = -1;
    static constexpr bool kHasMover = true;
    static constexpr bool kDamageStartsOff = false;
    static constexpr Sizes kZeros = {16.0f, 96.0f, 56.0f, 40.0f};
    static constexpr float kMissingHeight = 56.0f;
    static constexpr int kMissingDamage = 0;
    static constexpr bool kDamageRequired = true;
};

template <>
struct KindOf<Wisp> {
    static constexpr const char *kClass = "Wisp";
    static constexpr const char *kDeathAnim = "death";
    static constexpr const char *kDeathSound = "Monsters/Wisp/Death";
    static constexpr Opening kOpening = kNeverRises;
    static constexpr int kOpeningState = Wisp::kIdle;
    static constexpr int kScriptedState = -1;
    static constexpr bool kHasMover = false;
    static constexpr bool kDamageStartsOff = false;
    static constexpr Sizes kZeros = {0.0f, 0.0f, 0.0f, 16.0f};
    static constexpr float kMissingHeight = 56.0f;
    static constexpr int kMissingDamage = 1;
    static constexpr bool kDamageRequired = false;
};

template <>
struct KindOf<Zodev> {
    static constexpr const char *kClass = "Zodev";
    static constexpr const char *kDeathAnim = "death";
    static constexpr const char *kDeathSound = "Monsters/Zodev/Death";
    static constexpr Opening kOpening = kRisesWhenAsked;
    static constexpr int kOpeningState = Zodev::kSight;
    static constexpr int kScriptedState = Zodev::kSpecialAnim;
    static constexpr bool kHasMover = true;
    static constexpr bool kDamageStartsOff = false;
    static constexpr Sizes kZeros = {8.0f, 96.0f, 56.0f, 40.0f};
    static constexpr float kMissingHeight = 56.0f;
    static constexpr int kMissingDamage = 0;
    static constexpr bool kDamageRequired = true;
};

template <>
struct KindOf<BossZodev> {
    static constexpr const char *kClass = "BossZodev";
    static constexpr const char *kDeathAnim = "death";
    static constexpr const char *kDeathSound = "Monsters/Zodev/Death";
    static constexpr Opening kOpening = kRisesWhenAsked;
    static constexpr int kOpeningState = BossZodev::kSight;
    static constexpr int kScriptedState = BossZodev::kSpecialAnim;
    static constexpr bool kHasMover = true;
    static constexpr bool kDamageStartsOff = false;
    static constexpr Sizes kZeros = {8.0f, 32.0f, 32.0f, 64.0f};
    static constexpr float kMissingHeight = 32.0f;
    static constexpr int kMissingDamage = 0;
    static constexpr bool kDamageRequired = true;
};

template <>
struct KindOf<Zazuvera> {
    static constexpr const char *kClass = "Zazuvera";
    static constexpr const char *kDeathAnim = "death";
    static constexpr const char *kDeathSound = "Monsters/Zazuvera/Death";
    static constexpr Opening kOpening = kAlwaysRises;
    static constexpr int kOpeningState = Zazuvera::kSight;
    static constexpr int kScriptedState = Zazuvera::kSpecialAnim;
    static constexpr bool kHasMover = true;
    static constexpr bool kDamageStartsOff = false;
    static constexpr Sizes kZeros = {8.0f, 96.0f, 56.0f, 40.0f};
    static constexpr float kMissingHeight = 56.0f;
    static constexpr int kMissingDamage = 0;
    static constexpr bool kDamageRequired = true;
};

// Its death has no animation or sound: the level script ends it with "Die".
template <>
struct KindOf<VuraZezuro> {
    static constexpr const char *kClass = "VuraZezuro";
    static constexpr const char *kDeathAnim = nullptr;
    static constexpr const char *kDeathSound = nullptr;
    static constexpr Opening kOpening = kAlwaysRises;
    static constexpr int kOpeningState = VuraZezuro::kSight;
    static constexpr int kScriptedState = VuraZezuro::kSpecialAnim;
    static constexpr bool kHasMover = true;
    static constexpr bool kDamageStartsOff = true;
    static constexpr Sizes kZeros = {8.0f, 96.0f, 56.0f, 40.0f};
    static constexpr float kMissingHeight = 56.0f;
    static constexpr int kMissingDamage = 0;
    static constexpr bool kDamageRequired = true;
};

template <>
struct KindOf<Vazireru> {
    static constexpr const char *kClass = "Vazireru";
    static constexpr const char *kDeathAnim = "death";
    static constexpr const char *kDeathSound = "Monsters/Vazireru/Death";
    static constexpr Opening kOpening = kAlwaysRises;
    static constexpr int kOpeningState = Vazireru::kSight;
    static constexpr int kScriptedState = Vazireru::kSpecialAnim;
    static constexpr bool kHasMover = true;
    static constexpr bool kDamageStartsOff = false;
    static constexpr Sizes kZeros = {8.0f, 96.0f, 56.0f, 40.0f};
    static constexpr float kMissingHeight = 56.0f;
    static constexpr int kMissingDamage = 1;
    static constexpr bool kDamageRequired = true;
};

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

    // Far from the player at the origin, quiet (no pain), hit by every hit.
    boost::shared_ptr<T> Make(const std::string &name, const std::string &keys = "{}") {
        Properties p = At(Vector3(0.0f, 0.0f, 100.0f), Table(keys));
        p.Set("modelname", "kind");
        float chance = 0.0f;
        if (!p.Get<float>("pain_chance", chance)) p.Set<float>("pain_chance", -1.0f);
        p.Set("spawn_func_name", "Summon");
        boost::shared_ptr<T> monster = SpawnAs<T>(Kind::kClass, name, p);
        if (!monster) return monster;
        // The staged boss shrugs hits off until its script says otherwise.
        if (Kind::kDamageStartsOff) monster->RecvMessage("EnableTakeDamage");
        deaths.Listen(monster.get(), "Dying");
        return monster;
    }
    // From dying to dead: the death animation's end, or the script's "Die".
    bool ToDead(T &monster) {
        if (!Kind::kDeathAnim) monster.RecvMessage("Die");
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

TYPED_TEST(MonsterKindTest, AHitWithoutItsDamageCostsTheKindsOwnAmount) {
    typedef KindOf<TypeParam> Kind;
    boost::shared_ptr<TypeParam> m = this->Make("m");
    ASSERT_TRUE(m);
    Properties payload;
    payload.Set<float>("painMultiplier", 1.0f);
    m->RecvMessage("TakeDamage", payload);
    EXPECT_EQ(m->health, 100 - Kind::kMissingDamage);
    const bool reported = this->lines.Errors().find("Missing required property 'damage'") != std::string::npos;
    EXPECT_EQ(reported, Kind::kDamageRequired);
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
    if (Kind::kDeathAnim) {
        EXPECT_EQ(m->modelController.GetAnimationName(), Kind::kDeathAnim);
        EXPECT_EQ(this->sound->names.back(), Kind::kDeathSound);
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
    if (!Kind::kDeathAnim) GTEST_SKIP() << "its script ends it";
    boost::shared_ptr<TypeParam> m = this->Make("m", "{ health = 10, do_gib = true, gib_threshold = -10 }");
    this->Damage(*m, 30.0f);
    EXPECT_EQ(this->deaths.Count("MonsterDied"), 1);
    EXPECT_TRUE(m->IsHidden());
    EXPECT_EQ(this->sound->Count("Monsters/Shared/Gib"), 1);
    EXPECT_EQ(this->sound->Count(Kind::kDeathSound), 0);
    this->game.Tick(20);
    EXPECT_FALSE(m->deathEffectActive);
}

// A level may play an animation on a monster that has died (on its "Dying",
// or later): hits meanwhile must not kill it again.
TYPED_TEST(MonsterKindTest, ADeadMonsterHitDuringAScriptedAnimationDiesOnce) {
    const int scripted = KindOf<TypeParam>::kScriptedState;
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
    const Sizes given = {3.0f, 30.0f, 20.0f, 12.0f};
    struct Case {
        const char *keys;
        Sizes sizes;
    } cases[] = {{"{ speed = 0, eyeoffsety = 0, height = 0, radius = 0, melee_range = 30 }", Kind::kZeros},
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
        if (!Kind::kHasMover) {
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
    EXPECT_EQ(this->Make("bare")->height, Kind::kMissingHeight);
}

TYPED_TEST(MonsterKindTest, ItRisesWhenItsKindAndTableSaySo) {
    typedef KindOf<TypeParam> Kind;
    boost::shared_ptr<TypeParam> asked = this->Make("asked", "{ do_sight = true, sight_anim = 'wave' }");
    boost::shared_ptr<TypeParam> plain = this->Make("plain");
    switch (Kind::kOpening) {
        case kRisesWhenAsked:
            EXPECT_EQ(asked->state, Kind::kOpeningState);
            EXPECT_EQ(asked->modelController.GetAnimationName(), "wave");
            EXPECT_NE(plain->state, Kind::kOpeningState);
            break;
        case kAlwaysRises:
            EXPECT_EQ(asked->modelController.GetAnimationName(), "wave");
            EXPECT_EQ(plain->state, Kind::kOpeningState);
            EXPECT_EQ(plain->modelController.GetAnimationName(), "sight");
            break;
        case kNeverRises:
            EXPECT_EQ(asked->state, Kind::kOpeningState);
            EXPECT_EQ(plain->state, Kind::kOpeningState);
            EXPECT_EQ(plain->modelController.GetAnimationName(), "idle");
            break;
    }
}
