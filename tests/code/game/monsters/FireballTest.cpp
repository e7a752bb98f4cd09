#include <gtest/gtest.h>

#include <cmath>

#include "MonsterKit.h"
#include "Math/MathDefs.h"
#include "code/game/monsters/Fireball.h"
#include "code/game/monsters/PlayerSight.h"
#include "code/game/player/PlayerObjects.h"

using namespace monstertest;

namespace {

// The player as a fireball sees him: he hears the dodge offers and the hits,
// and a dodge takes him out of reach, as the real one's sphere test does.
class Dodger : public GameObject {
public:
    explicit Dodger(Properties &props) : GameObject(props) {
        HandleMessage("ShowDodge", fastdelegate::MakeDelegate(this, &Dodger::MSG_ShowDodge));
        HandleMessage("HideDodge", fastdelegate::MakeDelegate(this, &Dodger::MSG_HideDodge));
        HandleMessage("TakeDamage", fastdelegate::MakeDelegate(this, &Dodger::MSG_TakeDamage));
    }
    static boost::shared_ptr<GameObject> Create(Properties &p) { return boost::shared_ptr<GameObject>(new Dodger(p)); }
    void OnFrameTick() override {}
    bool IsTouchingSphere(const Vector3 &centre, float radius, Vector3 &point) const override {
        return !dodging && radius * radius > transform.position.DistanceSquaredFrom(centre);
    }
    void MSG_ShowDodge(Properties &payload) { Heard("ShowDodge", payload); }
    void MSG_HideDodge(Properties &payload) { Heard("HideDodge", payload); }
    // A hit names the fireball that struck.
    void MSG_TakeDamage(Properties &payload) {
        float damage = 0.0f;
        std::string attacker;
        EXPECT_TRUE(payload.Get<float>("damage", damage));
        EXPECT_TRUE(payload.Get<std::string>("attacker", attacker));
        EXPECT_EQ(payload.Size(), 2u);
        damages.push_back(damage);
        attackers.push_back(attacker);
        heard.push_back("TakeDamage");
    }
    void Heard(const char *message, Properties &payload) {
        EXPECT_EQ(payload.Size(), 0u) << message;
        heard.push_back(message);
    }
    bool dodging = false;
    std::vector<std::string> heard;
    std::vector<float> damages;
    std::vector<std::string> attackers;
};

class FlightSound : public SoundInstance {
public:
    void Stop(bool immediate) override { stops.push_back(immediate); }
    bool IsFinished() const override { return stops.size() > 0; }
    void Pause() override {}
    void Unpause() override {}
    std::vector<bool> stops;
};

// Also hands out a flight sound that remembers being stopped and whom it follows.
class FollowingSound : public RecordingSound {
public:
    boost::shared_ptr<SoundInstance> PlaySoundEx(const char *sound, boost::weak_ptr<GameObject> object) override {
        names.push_back(sound);
        followed = object;
        last.reset(new FlightSound);
        return last;
    }
    boost::weak_ptr<GameObject> followed;
    boost::shared_ptr<FlightSound> last;
};

class FireballTest : public MonsterTest {
protected:
    FireballTest() : following(new FollowingSound) {
        gSound = following;
        game.objects.factory.Register("Dodger", &Dodger::Create);
    }
    void SetUp() override {
        MonsterTest::SetUp();
        dodger = boost::dynamic_pointer_cast<Dodger>(Spawn("Dodger", "hero", At(Vector3(0.0f, 0.0f, 0.0f))));
        game.player = dodger;
    }

    // Thrown from the point toward the target at a speed, as the keys say.
    boost::shared_ptr<Fireball> Throw(const std::string &name, const Vector3 &from, const std::string &targetName,
                                      const Vector3 &velocity, const std::string &keys = "{}") {
        Properties p = At(from, Table(keys));
        p.Set("target", targetName);
        p.Set<float>("vx", velocity.x);
        p.Set<float>("vy", velocity.y);
        p.Set<float>("vz", velocity.z);
        p.Set("owner", boost::weak_ptr<GameObject>(player));
        return SpawnAs<Fireball>("Fireball", name, p);
    }
    // What the dodger has been sent, in order.
    void Expect(const std::vector<std::string> &messages) { EXPECT_EQ(dodger->heard, messages); }

    boost::shared_ptr<FollowingSound> following;
    boost::shared_ptr<Dodger> dodger;
};

}  // namespace

TEST_F(FireballTest, AHitDamagesTheTargetOnceAndEndsTheOffer) {
    boost::shared_ptr<Fireball> ball = Throw("f", Vector3(0.0f, 0.0f, 200.0f), "hero", Vector3(0.0f, 0.0f, -10.0f),
                                             "{ damage = 7, modelname = 'none_such', effectname = 'trail' }");
    ASSERT_TRUE(ball);
    // Offered once it has been seen for a moment.
    Expect({});
    EXPECT_TRUE(ball->targetIsPlayer);
    EXPECT_EQ(ball->owner.lock(), player);
    EXPECT_FALSE(ball->modelController.GetModel());
    ball.reset();

    // The flight sound follows the fireball from its first tick; the trail starts there too.
    game.Tick();
    EXPECT_EQ(following->Count("Monsters/Fireball/Fly"), 1);
    EXPECT_EQ(following->followed.lock(), game.objects.Get("f"));
    ASSERT_EQ(game.effects.size(), 1u);
    EXPECT_EQ(game.effects[0].name, "trail");
    game.Tick(Fireball::kSeenTicksBeforeOffer - 2);
    Expect({});
    game.Tick();
    Expect({"ShowDodge"});

    ASSERT_TRUE(TickUntil([&] { return !Alive("f"); }, 40));
    Expect({"ShowDodge", "HideDodge", "TakeDamage"});
    EXPECT_EQ(dodger->damages, std::vector<float>{7.0f});
    EXPECT_EQ(dodger->attackers, std::vector<std::string>{"f"});
    EXPECT_EQ(following->last->stops, std::vector<bool>{false});
    EXPECT_EQ(following->Count("Monsters/Fireball/Hit"), 1);
    EXPECT_NE(lines.Prints().find("Fireball hit 'hero'"), std::string::npos);
    EXPECT_EQ(following->Count("Monsters/Fireball/Fly"), 1);
    game.Tick(5);
    Expect({"ShowDodge", "HideDodge", "TakeDamage"});
}

// Aimed at the player, a fireball offers its dodge only once he has seen it
// for a moment and while he sees it, and one he cannot see as it reaches
// him, or has not seen for that moment, passes him by. Removed in flight, it
// takes its offer back.
TEST_F(FireballTest, TheDodgeAndTheHitComeOnlyInThePlayersSight) {
    // The eye 300 behind the player at the origin, looking along +z.
    const Vector3 eye(0.0f, 0.0f, -300.0f);
    LookFrom(eye, Vector3());
    // From the side: 45 degrees off the view, in it from about x = 170.
    boost::shared_ptr<Fireball> side = Throw("side", Vector3(300.0f, 0.0f, 0.0f), "hero", Vector3(-10.0f, 0.0f, 0.0f),
                                             "{ lob = false }");
    Expect({});
    game.Tick(10);
    Expect({});
    ASSERT_TRUE(TickUntil([&] { return !dodger->heard.empty(); }, 15));
    // In view from about x = 170, then seen for the moment.
    EXPECT_LE(side->transform.position.x, 170.0f - 10.0f * (Fireball::kSeenTicksBeforeOffer - 1));
    EXPECT_GT(side->transform.position.x, 60.0f);
    side.reset();
    ASSERT_TRUE(TickUntil([&] { return !Alive("side"); }, 40));
    Expect({"ShowDodge", "HideDodge", "TakeDamage"});

    // Seen as it is thrown, then the player looks away: the offer stays a
    // moment (a ball lost for a tick keeps it), then goes, and the fireball
    // flies past him.
    dodger->heard.clear();
    Throw("ahead", Vector3(0.0f, 0.0f, 200.0f), "hero", Vector3(0.0f, 0.0f, -10.0f), "{ lob = false }");
    game.Tick(Fireball::kSeenTicksBeforeOffer);
    Expect({"ShowDodge"});
    LookFrom(eye, Vector3(-600.0f, 0.0f, -300.0f));
    game.Tick(Fireball::kSeenTicksBeforeOffer - 1);
    Expect({"ShowDodge"});
    game.Tick();
    Expect({"ShowDodge", "HideDodge"});
    ASSERT_TRUE(TickUntil([&] { return !Alive("ahead"); }, 40));
    EXPECT_EQ(dodger->damages, std::vector<float>{5.0f});
    Expect({"ShowDodge", "HideDodge"});
    EXPECT_NE(lines.Prints().find("Fireball missed"), std::string::npos);

    // Thrown from close by, it reaches him before he has seen it for the
    // moment: no offer, and it passes him by.
    dodger->heard.clear();
    LookFrom(eye, Vector3());
    Throw("close", Vector3(0.0f, 0.0f, 30.0f), "hero", Vector3(0.0f, 0.0f, -10.0f), "{ lob = false }");
    ASSERT_TRUE(TickUntil([&] { return !Alive("close"); }, 40));
    Expect({});
    EXPECT_EQ(dodger->damages, std::vector<float>{5.0f});

    boost::shared_ptr<Fireball> gone =
        Throw("gone", Vector3(0.0f, 0.0f, 200.0f), "hero", Vector3(0.0f, 0.0f, -10.0f), "{ lob = false }");
    game.Tick(Fireball::kSeenTicksBeforeOffer);
    gone->ReleaseFromManager();
    gone.reset();
    Expect({"ShowDodge", "HideDodge"});
}

// A ball flown along the floor at the player's feet leaves the bottom of
// his view on its last stretch. Watched all the way, it keeps its offer
// there and lands; one whose offer went while he looked away is not offered
// again beneath his view, where he cannot see it, and lands nothing.
TEST_F(FireballTest, UnderTheViewABallKeepsItsOfferButIsNeverOfferedAnew) {
    const Vector3 eye(0.0f, 72.0f, 0.0f), ahead(0.0f, 72.0f, 600.0f), aside(-600.0f, 72.0f, 0.0f);
    for (const bool lookedAway : {false, true}) {
        SCOPED_TRACE(lookedAway ? "looked away" : "watched");
        dodger->heard.clear();
        dodger->damages.clear();
        LookFrom(eye, ahead);
        boost::shared_ptr<Fireball> ball =
            Throw("low", Vector3(0.0f, 0.0f, 200.0f), "hero", Vector3(0.0f, 0.0f, -10.0f), "{ lob = false }");
        game.Tick(Fireball::kSeenTicksBeforeOffer);
        Expect({"ShowDodge"});
        if (lookedAway) {
            LookFrom(eye, aside);
            ASSERT_TRUE(TickUntil([&] { return dodger->heard.size() == 2; }, 20));
            Expect({"ShowDodge", "HideDodge"});
            // Back to the front once it flies under where his view ends.
            ASSERT_TRUE(TickUntil([&] { return ball->transform.position.z < 60.0f; }, 80));
            LookFrom(eye, ahead);
            ASSERT_FALSE(game.camera.SphereInView(ball->transform.position, 8.0f));
            ASSERT_TRUE(ball->PassingUnderView());
        }
        ASSERT_TRUE(TickUntil([&] { return !Alive("low"); }, 120));
        if (lookedAway) {
            Expect({"ShowDodge", "HideDodge"});
            EXPECT_TRUE(dodger->damages.empty());
        } else {
            Expect({"ShowDodge", "HideDodge", "TakeDamage"});
            EXPECT_EQ(dodger->damages, std::vector<float>{5.0f});
        }
        ball.reset();
    }
}

// A ball lands on the player only while its dodge is offered: one whose
// offer went while he looked away, and that is back in his view too late to
// be offered again, passes him by (with its offer gone his dodge button is
// dimmed and his key does nothing: he could not have answered it).
TEST_F(FireballTest, ABallLandsOnlyWhileItsDodgeIsOffered) {
    const Vector3 eye(0.0f, 0.0f, -300.0f), ahead(0.0f, 0.0f, 600.0f), aside(-600.0f, 0.0f, -300.0f);
    LookFrom(eye, ahead);
    boost::shared_ptr<Fireball> ball =
        Throw("back", Vector3(0.0f, 0.0f, 240.0f), "hero", Vector3(0.0f, 0.0f, -10.0f), "{ lob = false }");
    game.Tick(Fireball::kSeenTicksBeforeOffer);
    Expect({"ShowDodge"});
    LookFrom(eye, aside);
    ASSERT_TRUE(TickUntil([&] { return dodger->heard.size() == 2; }, 20));
    Expect({"ShowDodge", "HideDodge"});
    // Looked back at it three ticks before it reaches him: in plain view, but
    // not yet seen long enough to be offered again.
    ASSERT_TRUE(TickUntil([&] { return ball->transform.position.z <= 45.0f; }, 80));
    LookFrom(eye, ahead);
    ASSERT_TRUE(game.camera.SphereInView(ball->transform.position, 8.0f));
    ASSERT_TRUE(TickUntil([&] { return !Alive("back"); }, 40));
    Expect({"ShowDodge", "HideDodge"});
    EXPECT_TRUE(dodger->damages.empty());
    ball.reset();
}

// Seen all the way from afar, a ball's dodge is offered only once it is
// within a dodge's reach of the player: a dodge taken as the offer comes
// still runs as it arrives. Thrown from within that reach, it is offered
// once seen for the moment.
TEST_F(FireballTest, ItsDodgeIsOfferedOnlyWithinADodgesReachOfThePlayer) {
    LookFrom(Vector3(0.0f, 0.0f, -300.0f), Vector3(0.0f, 0.0f, 600.0f));
    // From 616 at 10 a tick it touches him after 60 ticks; offered from 18 ticks before.
    boost::shared_ptr<Fireball> far =
        Throw("far", Vector3(0.0f, 0.0f, 616.0f), "hero", Vector3(0.0f, 0.0f, -10.0f), "{ lob = false }");
    game.Tick(41);
    Expect({});
    EXPECT_GT(far->TicksToReach(), Fireball::kOfferTicksAway);
    game.Tick();
    Expect({"ShowDodge"});
    EXPECT_LE(far->TicksToReach(), Fireball::kOfferTicksAway);
    ASSERT_TRUE(TickUntil([&] { return !Alive("far"); }, 40));
    Expect({"ShowDodge", "HideDodge", "TakeDamage"});
    far.reset();

    dodger->heard.clear();
    Throw("near", Vector3(0.0f, 0.0f, 116.0f), "hero", Vector3(0.0f, 0.0f, -10.0f), "{ lob = false }");
    game.Tick(Fireball::kSeenTicksBeforeOffer);
    Expect({"ShowDodge"});
}

TEST_F(FireballTest, TheArcTopsOutAtHalfTheThrowCappedFromSevenSixtyEightOn) {
    struct Case {
        float distance;
        float top;
    } cases[] = {{384.0f, 18.0f}, {768.0f, 36.0f}, {1500.0f, 36.0f}, {100.0f, 100.0f * 0.046875f}};
    for (const Case &c : cases) {
        const std::string tag = std::to_string(int(c.distance));
        // A marker is never touched, so the whole arc is flown.
        Marker("aim" + tag, Vector3(0.0f, 0.0f, c.distance));
        boost::shared_ptr<Fireball> ball = Throw("f" + tag, Vector3(), "aim" + tag, Vector3(0.0f, 0.0f, 2.0f));
        EXPECT_FLOAT_EQ(ball->lobHeight, c.top) << c.distance;
        float highest = 0.0f, lowestBeyond = 0.0f;
        for (float flown = 2.0f; flown < c.distance * 1.2f; flown += 2.0f) {
            ball->TickMove();
            EXPECT_FLOAT_EQ(ball->transform.position.y, ball->GetLobHeight());
            EXPECT_NEAR(ball->transform.position.z, flown, 0.01f);
            highest = std::max(highest, ball->transform.position.y);
            if (flown > c.distance) lowestBeyond = std::min(lowestBeyond, ball->transform.position.y);
        }
        EXPECT_NEAR(highest, c.top, 0.01f) << c.distance;
        // Beyond the aim point it sinks below the straight path.
        EXPECT_LT(lowestBeyond, -0.5f * c.top) << c.distance;
    }
}

TEST_F(FireballTest, ADodgedFireballGoesTheTickItIsPastThePlayer) {
    dodger->dodging = true;
    Throw("f", Vector3(0.0f, 0.0f, 155.0f), "hero", Vector3(0.0f, 0.0f, -10.0f), "{ lob = false }");
    // 155, 145 ... 5, then -5 is past him.
    game.Tick(15);
    EXPECT_TRUE(Alive("f"));
    game.Tick();
    EXPECT_FALSE(Alive("f"));
    Expect({"ShowDodge", "HideDodge"});
    EXPECT_NE(lines.Prints().find("Fireball missed"), std::string::npos);
    EXPECT_EQ(following->Count("Monsters/Fireball/Hit"), 1);
    EXPECT_TRUE(dodger->damages.empty());
}

// Its prompt goes once a dodge taken on it could no longer spare the player
// (a dodge spares him from its second tick on, and a press is taken a tick
// after the frame it was made on): the ball flies on and lands all the same.
TEST_F(FireballTest, ItsPromptGoesOnceADodgeCouldNoLongerSpareHimAndItStillLands) {
    LookFrom(Vector3(0.0f, 0.0f, -300.0f), Vector3());
    boost::shared_ptr<Fireball> ball =
        Throw("f", Vector3(0.0f, 0.0f, 200.0f), "hero", Vector3(0.0f, 0.0f, -10.0f), "{ lob = false }");
    float shownAt = -1.0f, hiddenAt = -1.0f;
    for (int tick = 0; tick < 40 && Alive("f"); ++tick) {
        const size_t heard = dodger->heard.size();
        game.Tick();
        if (dodger->heard.size() == heard) continue;
        if (dodger->heard.back() == "ShowDodge") shownAt = ball->TicksToReach();
        if (dodger->heard.back() == "HideDodge") hiddenAt = ball->TicksToReach();
    }
    Expect({"ShowDodge", "HideDodge", "TakeDamage"});
    EXPECT_GT(shownAt, Fireball::kPromptLastTicksAway + 2.0f) << "a dodge taken on it spares him";
    EXPECT_LE(hiddenAt, Fireball::kPromptLastTicksAway);
    EXPECT_GT(hiddenAt, Fireball::kPromptLastTicksAway - 1.0f) << "it went the first tick it was that near";
    EXPECT_EQ(dodger->damages, std::vector<float>{5.0f});
    ball.reset();

    // First seen for the moment only that near: never offered, it lands nothing.
    dodger->heard.clear();
    dodger->damages.clear();
    Throw("late", Vector3(0.0f, 0.0f, 85.0f), "hero", Vector3(0.0f, 0.0f, -10.0f), "{ lob = false }");
    ASSERT_TRUE(TickUntil([&] { return !Alive("late"); }, 40));
    Expect({});
    EXPECT_TRUE(dodger->damages.empty());
}

TEST_F(FireballTest, AFireballAtAnotherObjectGoesOnlyWhenPastItAndFarFromIt) {
    Marker("post", Vector3(0.0f, 0.0f, 300.0f));
    Throw("f", Vector3(), "post", Vector3(0.0f, 0.0f, 10.0f), "{ lob = false }");
    // Past the post from 310 on, but only more than 256 beyond it from 560.
    int ticks = 0;
    while (Alive("f") && ticks < 100) {
        game.Tick();
        ++ticks;
    }
    EXPECT_EQ(ticks, 56);
}

// A player who rides away faster than the fireball flies, or out of its way,
// is never passed: it misses once it has fallen 512 further behind than at
// its throw, and a fireball closing in is never cut short.
TEST_F(FireballTest, AFireballLeftBehindByItsTargetMissesAndWithdrawsItsOffer) {
    struct Case {
        const char *name;
        Vector3 ride;  // the target's move each tick
        int ticks;     // until it goes
    };
    const Case cases[] = {
        // Away along its path at 15 a tick, 5 faster than the fireball: 150 + 5 t > 662 from t = 103.
        {"ahead of it", Vector3(0.0f, 0.0f, -15.0f), 103},
        // Sideways at 30 a tick while it flies on: more than 662 away from t = 22.
        {"out of its way", Vector3(30.0f, 0.0f, 0.0f), 22},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dodger->transform.position = Vector3();
        dodger->heard.clear();
        // Near enough for its offer to come before he is out of reach.
        Throw("f", Vector3(0.0f, 0.0f, 150.0f), "hero", Vector3(0.0f, 0.0f, -10.0f), "{ lob = false }");
        int ticks = 0;
        while (Alive("f") && ticks < 300) {
            dodger->transform.position += c.ride;
            game.Tick();
            ++ticks;
        }
        EXPECT_EQ(ticks, c.ticks);
        Expect({"ShowDodge", "HideDodge"});
        EXPECT_TRUE(dodger->damages.empty());
    }
    // Thrown from beyond the reach of that rule, it still flies on to him.
    dodger->transform.position = Vector3();
    dodger->heard.clear();
    Throw("far", Vector3(0.0f, 0.0f, 1500.0f), "hero", Vector3(0.0f, 0.0f, -15.0f), "{ lob = false }");
    game.Tick(98);
    EXPECT_TRUE(Alive("far"));
    game.Tick(3);
    EXPECT_FALSE(Alive("far"));
    EXPECT_EQ(dodger->damages.size(), 1u);
}

TEST_F(FireballTest, ATargetThatIsMissingOrGoneHearsNothingAndTheFireballGoes) {
    // Named but never there: nothing to warn, no arc, gone on its first tick.
    boost::shared_ptr<Fireball> lost = Throw("lost", Vector3(0.0f, 0.0f, 50.0f), "nobody", Vector3(0.0f, 0.0f, -1.0f));
    ASSERT_TRUE(lost);
    EXPECT_EQ(lost->lobHeight, 0.0f);
    EXPECT_FALSE(lost->targetIsPlayer);
    lost.reset();
    game.Tick();
    EXPECT_FALSE(Alive("lost"));

    // Gone while it flies: the next miss test removes it.
    boost::shared_ptr<GameObject> post = Marker("post", Vector3(0.0f, 0.0f, 500.0f));
    Throw("f", Vector3(), "post", Vector3(0.0f, 0.0f, 1.0f));
    game.Tick(3);
    EXPECT_TRUE(Alive("f"));
    post->ReleaseFromManager();
    post.reset();
    game.Tick();
    EXPECT_FALSE(Alive("f"));
    EXPECT_TRUE(dodger->heard.empty());
    EXPECT_EQ(Count(lines.Prints(), "Fireball missed"), 2);
}

TEST_F(FireballTest, OthersInItsWayAreNeitherHurtNorStopIt) {
    boost::shared_ptr<Victim> victim = SpawnAs<Victim>("Victim", "bystander", At(Vector3(0.0f, 0.0f, 50.0f)));
    Throw("f", Vector3(0.0f, 0.0f, 100.0f), "hero", Vector3(0.0f, 0.0f, -5.0f), "{ lob = false }");
    ASSERT_TRUE(TickUntil([&] { return !Alive("f"); }, 40));
    EXPECT_TRUE(victim->damage.empty());
    Expect({"ShowDodge", "HideDodge", "TakeDamage"});
}

TEST_F(FireballTest, WithoutSpinItKeepsFacingAcrossItsPathAndWithoutLobItFliesStraight) {
    Marker("east", Vector3(100.0f, 0.0f, 0.0f));
    boost::shared_ptr<Fireball> ball =
        Throw("f", Vector3(), "east", Vector3(3.0f, 0.5f, 0.0f), "{ spin = false, lob = false }");
    // Toward +x the path's normal is +z: no turn is needed.
    Vector3 forward(0.0f, 0.0f, 1.0f);
    ball->transform.rotation.RotatePoint(forward);
    EXPECT_NEAR(forward.x, 0.0f, 1e-5f);
    EXPECT_NEAR(forward.z, 1.0f, 1e-5f);
    const Quat facing = ball->transform.rotation;
    for (int i = 1; i <= 10; ++i) {
        ball->TickMove();
        EXPECT_EQ(ball->transform.position, Vector3(3.0f * i, 0.5f * i, 0.0f));
    }
    EXPECT_EQ(ball->transform.rotation.x, facing.x);
    EXPECT_EQ(ball->transform.rotation.y, facing.y);
    EXPECT_EQ(ball->transform.rotation.z, facing.z);
    EXPECT_EQ(ball->transform.rotation.w, facing.w);

    // Toward +z the normal is -x, and the model's forward turns to it.
    Marker("north", Vector3(0.0f, 0.0f, 100.0f));
    boost::shared_ptr<Fireball> across = Throw("g", Vector3(), "north", Vector3(0.0f, 0.0f, 1.0f), "{ spin = false }");
    Vector3 turned(0.0f, 0.0f, 1.0f);
    across->transform.rotation.RotatePoint(turned);
    EXPECT_NEAR(turned.x, -1.0f, 1e-5f);

    // A spinning one turns five degrees a tick.
    boost::shared_ptr<Fireball> spinner = Throw("h", Vector3(), "north", Vector3(0.0f, 0.0f, 1.0f));
    const Quat before = spinner->transform.rotation;
    spinner->TickMove();
    const Quat after = spinner->transform.rotation;
    const float dot = before.x * after.x + before.y * after.y + before.z * after.z + before.w * after.w;
    EXPECT_NEAR(2.0f * std::acos(std::min(1.0f, std::fabs(dot))) * TOLVANE_M_RAD2DEG, 5.0f, 0.05f);
}

TEST_F(FireballTest, MissingKeysAreReportedAndTheFireballIsBuiltAllTheSame) {
    Properties bare = At(Vector3(1.0f, 2.0f, 3.0f));
    boost::shared_ptr<Fireball> ball = SpawnAs<Fireball>("Fireball", "bare", bare);
    ASSERT_TRUE(ball);
    for (const char *key : {"'target'", "'owner'", "'vx'", "'vy'", "'vz'"})
        EXPECT_NE(lines.Errors().find(std::string("Missing required property ") + key), std::string::npos) << key;
    EXPECT_EQ(lines.Errors().find("'modelname'"), std::string::npos);
    bool drawDebug = false;
    EXPECT_TRUE(ball->properties.Get<bool>("always_draw_debug", drawDebug));
    EXPECT_TRUE(drawDebug);
    EXPECT_EQ(ball->damage, 5.0f);
    EXPECT_TRUE(ball->lob);
    EXPECT_TRUE(ball->spin);
    game.Tick();
    EXPECT_FALSE(Alive("bare"));

    // A cached model is drawn and plays its fire loop.
    CacheModel("imp_fireball", {{"fire", 4}});
    boost::shared_ptr<Fireball> modelled =
        Throw("m", Vector3(), "hero", Vector3(0.0f, 0.0f, 1.0f), "{ modelname = 'imp_fireball', damage = 'lots' }");
    ASSERT_TRUE(modelled->modelController.GetModel());
    EXPECT_EQ(modelled->modelController.GetAnimationName(), "fire");
    EXPECT_EQ(modelled->damage, 5.0f);
    EXPECT_NE(lines.Errors().find("PROPERTY 'damage' failed to cast"), std::string::npos);
    EXPECT_FALSE(modelled->properties.Get<bool>("always_draw_debug", drawDebug));
}

TEST_F(FireballTest, TheHitSphereSitsAtItsOffsetWithTheGamesOwnReach) {
    // Two above him, offset back down: it touches from 16 away.
    Throw("low", Vector3(0.0f, 2.0f, 30.0f), "hero", Vector3(0.0f, 0.0f, -2.0f),
          "{ lob = false, collisionOffsetY = -2 }");
    game.Tick(6);    // 18
    EXPECT_TRUE(Alive("low"));
    game.Tick();     // 16: not inside yet
    EXPECT_TRUE(Alive("low"));
    game.Tick();     // 14
    EXPECT_FALSE(Alive("low"));

    // A "radius" key does not widen it.
    Throw("wide", Vector3(0.0f, 0.0f, 30.0f), "hero", Vector3(0.0f, 0.0f, -2.0f), "{ lob = false, radius = 100 }");
    game.Tick(7);    // 16: not inside yet
    EXPECT_TRUE(Alive("wide"));
    game.Tick();     // 14
    EXPECT_FALSE(Alive("wide"));
}

// A ball low over the floor and far off lies wholly behind a pickup nearer
// the eye (a box lying in the way): the player does not see it, so it offers
// no dodge and passes him by; with the pickup taken, the same throw is seen
// and hits.
TEST_F(FireballTest, ABallBehindAPickupLyingInTheWayIsNotSeen) {
    RegisterPlayerObjects(game.objects.factory);
    // The size of an ammunition box.
    CacheBoxModel(app.Resources(), "box", Vector3(-16.0f, 0.0f, -12.0f), Vector3(16.0f, 26.0f, 12.0f));
    const Vector3 eye(0.0f, 20.0f, -300.0f);
    LookFrom(eye, Vector3(0.0f, 20.0f, 300.0f));
    for (bool lying : {true, false}) {
        SCOPED_TRACE(lying ? "a box in the way" : "the box taken");
        dodger->heard.clear();
        dodger->damages.clear();
        boost::shared_ptr<GameObject> pickup =
            Spawn("PickupItem", lying ? "box_lying" : "box_taken",
                  At(Vector3(0.0f, -6.0f, -250.0f), Table("{ modelname = 'box', type = 'bullets' }")));
        ASSERT_TRUE(pickup);
        if (!lying) pickup->DisableDraw();
        // Low and straight along the floor, from far off toward the player.
        Throw(lying ? "low_hidden" : "low_seen", Vector3(0.0f, 4.0f, 500.0f), "hero", Vector3(0.0f, 0.0f, -12.0f),
              "{ lob = false }");
        ASSERT_TRUE(TickUntil([&] { return !Alive(lying ? "low_hidden" : "low_seen"); }, 200));
        if (lying) {
            Expect({});
            EXPECT_TRUE(dodger->damages.empty());
        } else {
            Expect({"ShowDodge", "HideDodge", "TakeDamage"});
        }
        pickup->DisableDraw();
    }
}

// The player sees a ball when at least three of five points over it show:
// its centre and, 0.6 of its radius of 8 away, beside it across his view
// and above and below it. Swept across the edges and a corner of the view
// in small steps, it is seen exactly where three of them do.
TEST_F(FireballTest, ABallIsSeenWhereThreeOfItsPointsShowUpToTheViewsEdges) {
    const Vector3 eye(0.0f, 0.0f, -300.0f);
    LookFrom(eye, Vector3());
    boost::shared_ptr<Fireball> ball =
        Throw("ball", Vector3(0.0f, 0.0f, 200.0f), "hero", Vector3(0.0f, 0.0f, -10.0f), "{ lob = false }");
    ASSERT_TRUE(ball);
    const float across = 0.6f * 8.0f;
    struct Sweep {
        Vector3 from, step;
    } sweeps[] = {
        {Vector3(0.0f, 0.0f, 0.0f), Vector3(0.25f, 0.0f, 0.0f)},       // out at the right
        {Vector3(0.0f, 0.0f, 0.0f), Vector3(-0.25f, 0.0f, 0.0f)},      // out at the left
        {Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.25f, 0.0f)},       // out at the top
        {Vector3(0.0f, 0.0f, 0.0f), Vector3(0.25f, -0.19f, 0.0f)},     // out near a corner
        {Vector3(0.0f, 0.0f, 400.0f), Vector3(0.0f, 0.0f, 1.0f)},      // out past the far plane
        {Vector3(0.0f, 0.0f, -200.0f), Vector3(0.0f, 0.0f, -0.125f)},  // out past the near plane
    };
    for (const Sweep &sweep : sweeps) {
        int seen = 0, unseen = 0;
        for (int i = 0; i < 1600 && unseen < 200; ++i) {
            ball->transform.position = sweep.from + sweep.step * float(i);
            const Vector3 c = ball->transform.position;
            const PlayerSight sight(ball.get());
            const Vector3 right = sight.Right() * across, up(0.0f, across, 0.0f);
            int shown = 0;
            for (const Vector3 &p : {c, c - right, c + right, c - up, c + up}) shown += sight.Shows(p);
            ASSERT_EQ(ball->SeenByTarget(), shown >= 3) << "at " << c.x << ", " << c.y << ", " << c.z;
            (shown >= 3 ? seen : unseen)++;
        }
        EXPECT_GT(seen, 0);
        EXPECT_GT(unseen, 0);
    }
}
