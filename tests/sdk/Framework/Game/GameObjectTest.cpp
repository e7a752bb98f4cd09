/*
 * Tests the life of a game object in its manager's table: building it from a property bag,
 * ticking, switching, animating, warping and releasing it. A GameDouble drives the ticks, while
 * probes and event listeners append lines to one shared log. Comparing that log checks the order
 * of events as well as their number. Error text is collected apart from it and compared word for
 * word. Several tests empty the log halfway, so that a comparison covers just the ticks that
 * follow.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Engine/Material.h"
#include "Engine/Model.h"
#include "Game/GameObject.h"
#include "Game/GameObjectManager.h"
#include "Game/SeekMover.h"
#include "ProbeObject.h"
#include "kit/DebugCapture.h"
#include "kit/GameDouble.h"
#include "kit/XanWriter.h"

using namespace testkit;

namespace {

typedef std::vector<std::string> Lines;

class GameObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The log is a static that outlives each fixture, so lines from an earlier test, such as
        // the "gone" lines of its dying probes, would still be in it.
        ProbeObject::TheLog().clear();
        // Bags from ProbeBag carry the class name "Probe", so this must be registered before the
        // first Spawn.
        game.objects.factory.Register("Probe", &ProbeObject::Create);
    }

    boost::shared_ptr<ProbeObject> Spawn(const std::string &name) { return SpawnProbe(game.objects, ProbeBag(name)); }

    // Returns a copy, so a result kept in a variable does not change when more lines are logged.
    static Lines Log() { return ProbeObject::TheLog(); }

    GameDouble game;
    DebugCapture capture;
};

// One event per logger, so the logged line names it.
struct OneEvent : public EventClient<Properties> {
    // The text is put together now because "Destruct" arrives while the object is being destroyed,
    // when its name should no longer be read through a reference.
    OneEvent(GameObject &object, const char *event) : line(object.name + " " + event) {
        Subscribe(&object, event, fastdelegate::MakeDelegate(this, &OneEvent::On));
    }
    void On(Properties &) {
        ProbeObject::Log(line);
        ++count;
    }
    std::string line;
    int count = 0;
};

// A model with one animation of a few frames and no drawing.
class FramesModel : public Model {
public:
    // The frame count is fixed by the test, which lets it work out the exact tick on which "wave"
    // reaches its last frame.
    explicit FramesModel(Properties &p, unsigned int frames) : Model(p), mFrames(frames) {}
    bool SetAnimation(const std::string &anim) override { return anim == "wave"; }
    bool HasAnimation(const std::string &anim) override { return anim == "wave"; }
    unsigned int GetFrameCount() override { return mFrames; }

private:
    unsigned int mFrames;
};

// X runs from 0 to lastFrame over as many frames, so at speed 1 the position shows the frame
// reached: after 3 ticks x is 3. The rotation keys list x, y, z, w after the frame and hold the
// identity throughout.
XanAnimation Straight(const std::string &name, uint32_t lastFrame) {
    XanAnimation a;
    a.name = name;
    a.pos = {{0, 0, 0, 0}, {lastFrame, float(lastFrame), 0, 0}};
    a.rot = {{0, 0, 0, 0, 1}, {lastFrame, 0, 0, 0, 1}};
    return a;
}

}  // namespace

TEST_F(GameObjectTest, AMinimalBagGivesTheDefaults) {
    boost::shared_ptr<ProbeObject> a = Spawn("a");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->name, "a");
    EXPECT_EQ(a->className, "Probe");
    EXPECT_EQ(a->manager, &game.objects);
    EXPECT_EQ(a->GetHostName(), "a");
    EXPECT_EQ(a->transform.scale, Vector3(1, 1, 1));
    EXPECT_EQ(a->transform.rotation.w, 1.0f);
    EXPECT_EQ(a->transform.position, Vector3(0, 0, 0));
    EXPECT_EQ(a->eyeOffset, Vector3(0, 0, 0));
    EXPECT_TRUE(a->tickEnabled);
    EXPECT_TRUE(a->drawEnabled);
    EXPECT_FALSE(a->useBossMeter);
    EXPECT_FALSE(a->IsXanimValid());
    // The stored bag includes the manager the object manager put in.
    GameObject::Manager *stored = nullptr;
    // Get must find the key under exactly the pointer type GameObject::Manager, as values are
    // looked up by type as well as by name.
    EXPECT_TRUE(a->properties.Get("manager", stored));
    EXPECT_EQ(stored, &game.objects);
    EXPECT_EQ(capture.Errors(), "");
}

TEST_F(GameObjectTest, TransformAndKeysAreReadAsGiven) {
    Properties p = ProbeBag("b", 0, Vector3(1, 2, 3));
    p.Set<float>("qw", 2.0f);
    p.Set<float>("sy", 3.0f);
    p.Set<float>("eyeoffsety", 1.5f);
    p.Set<bool>("use_boss_meter", true);
    p.Set<int>("sx", 4);  // not a float: kept at its default
    boost::shared_ptr<ProbeObject> b = SpawnProbe(game.objects, p);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->transform.position, Vector3(1, 2, 3));
    EXPECT_EQ(b->transform.rotation.w, 2.0f);  // not normalised
    EXPECT_EQ(b->transform.scale, Vector3(1, 3, 1));
    EXPECT_EQ(b->eyeOffset, Vector3(0, 1.5f, 0));
    EXPECT_TRUE(b->useBossMeter);
    EXPECT_EQ(capture.Errors(), "WARNING: PROPERTY 'sx' failed to cast\n");
}

TEST_F(GameObjectTest, MissingRequiredKeysAreReported) {
    Properties p;
    p.Set("classname", "Probe");
    // Built directly and not through the object manager, so nobody adds the "manager" key and it
    // is reported along with the name.
    ProbeObject bare(p);
    EXPECT_EQ(capture.Errors(),
              "ERROR: Missing required property 'manager'\nERROR: Missing required property 'name'\n");
    EXPECT_EQ(bare.manager, nullptr);
    EXPECT_EQ(bare.name, "");
}

TEST_F(GameObjectTest, TheObjectBuiltLastTicksFirst) {
    Spawn("a");
    Spawn("b");
    boost::shared_ptr<ProbeObject> c = Spawn("c");
    // c spawns d during its tick: d waits for the next tick.
    c->onTick = [this](ProbeObject &self) {
        // The check keeps c from spawning a second d in the next tick, when this action runs
        // again.
        if (!game.objects.Get("d")) Spawn("d");
    };
    game.Tick();
    EXPECT_EQ(Log(), (Lines{"tick c", "tick end c", "tick b", "tick end b", "tick a", "tick end a"}));
    ProbeObject::TheLog().clear();
    game.Tick();
    EXPECT_EQ(Log(), (Lines{"tick d", "tick end d", "tick c", "tick end c", "tick b", "tick end b", "tick a",
                            "tick end a"}));
}

TEST_F(GameObjectTest, AnObjectReleasingItselfFinishesItsTickThenRaisesDestruct) {
    boost::shared_ptr<ProbeObject> a = Spawn("a");
    Spawn("b");
    OneEvent destruct(*a, "Destruct");
    a->onTick = [](ProbeObject &self) { self.ReleaseFromManager(); };
    // From here the manager's table holds the only lasting reference, so the release inside the
    // tick gives up the object. The log must still show "tick end a" before "gone a": the object
    // has to survive until its tick has returned.
    a.reset();
    game.Tick();
    // The probe's own destructor runs first, then the base raises "Destruct".
    EXPECT_EQ(Log(), (Lines{"tick b", "tick end b", "tick a", "tick end a", "gone a", "a Destruct"}));
    EXPECT_FALSE(game.objects.Get("a"));
    EXPECT_EQ(capture.Errors(), "");
}

TEST_F(GameObjectTest, NoDestructWhileTheLevelIsTornDown) {
    boost::shared_ptr<ProbeObject> a = Spawn("a");
    OneEvent destruct(*a, "Destruct");
    // Set before the release, because the last reference goes at the reset below and the
    // destructor is where "Destruct" would be raised.
    game.tearingDown = true;
    a->ReleaseFromManager();
    a.reset();
    EXPECT_EQ(Log(), (Lines{"gone a"}));
    EXPECT_EQ(destruct.count, 0);
}

TEST_F(GameObjectTest, AReleasedObjectIsSilenced) {
    boost::shared_ptr<ProbeObject> a = Spawn("a");
    a->ReleaseFromManager();
    // The test still holds the object, so this shows the release itself clearing the manager and
    // not the destructor.
    EXPECT_EQ(a->manager, nullptr);
    EXPECT_FALSE(game.objects.Get("a"));
    game.Tick();
    EXPECT_EQ(Log(), Lines());
    Properties none;
    // After the release even a message that every live object here understands is unknown, so the
    // draw switch keeps its value.
    EXPECT_FALSE(a->RecvMessage("DisableDraw", none));
    EXPECT_TRUE(a->drawEnabled);
    EXPECT_EQ(capture.Errors(), "ERROR: MessageClient::RecvMessage: Unknown message DisableDraw\n");
    // A second release does nothing at all.
    capture.Clear();
    a->ReleaseFromManager();
    EXPECT_EQ(capture.Errors(), "");
}

TEST_F(GameObjectTest, AnObjectItsManagerDoesNotHoldNeverTicks) {
    // Built while the table is locked: returned, not stored.
    game.objects.objects.locked = true;
    // The lock covers just this one build, so the ghost gets a manager and a name but no place in
    // the table.
    boost::shared_ptr<ProbeObject> ghost = Spawn("ghost");
    game.objects.objects.locked = false;
    ASSERT_TRUE(ghost);
    // A namesake stored afterwards ticks; the ghost does not, and its release
    // leaves the namesake alone.
    boost::shared_ptr<ProbeObject> real = Spawn("ghost");
    ASSERT_TRUE(real);
    game.Tick();
    EXPECT_EQ(Log(), (Lines{"tick ghost", "tick end ghost"}));
    // The table has an entry named "ghost", but it belongs to the other object. Releasing by name
    // alone would throw out the namesake.
    ghost->ReleaseFromManager();
    EXPECT_EQ(game.objects.Get("ghost"), real);
    EXPECT_NE(capture.Prints().find("ObjectManager::Release: I should have object"), std::string::npos);
}

TEST_F(GameObjectTest, SwitchesRaiseTheirEventsOncePerChange) {
    boost::shared_ptr<ProbeObject> a = Spawn("a");
    OneEvent td(*a, "TickDisabled"), te(*a, "TickEnabled"), dd(*a, "DrawDisabled"), de(*a, "DrawEnabled");
    // Each call is made twice. The second finds the switch already in that state and must raise
    // nothing, or the log below would hold extra lines.
    a->DisableTick();
    a->DisableTick();
    a->EnableTick();
    a->EnableTick();
    Properties none;
    a->RecvMessage("DisableDraw", none);
    a->RecvMessage("DisableDraw", none);
    a->RecvMessage("EnableDraw", none);
    // For ticking, the virtual hook runs before the event is raised, so a subclass has reacted by
    // the time listeners hear of it.
    EXPECT_EQ(Log(), (Lines{"hook disabled a", "a TickDisabled", "hook enabled a", "a TickEnabled", "a DrawDisabled",
                            "a DrawEnabled"}));
    a->RecvMessage("DisableTick", none);
    EXPECT_FALSE(a->tickEnabled);
    game.Tick();
    // One count comes from the direct calls above and one from the message, so both routes raise
    // the same event.
    EXPECT_EQ(td.count, 2);
    EXPECT_EQ(Log().back(), "a TickDisabled");  // no tick while disabled
}

namespace {
// A player that counts the boss-meter announcements it receives.
class BossMeterPlayer : public ProbeObject {
public:
    explicit BossMeterPlayer(Properties &p) : ProbeObject(p) {
        // The handler is registered under the message name the boss object sends, so the
        // announcement arrives here like any other message.
        HandleMessage("SetupBossMeter", fastdelegate::MakeDelegate(this, &BossMeterPlayer::MSG_AddObjectToBossMeter));
    }
    void MSG_AddObjectToBossMeter(Properties &payload) {
        std::string who;
        payload.GetRequired<std::string>("name", who);
        Log("boss meter " + who);
    }
    static boost::shared_ptr<GameObject> Create(Properties &p) {
        return boost::shared_ptr<GameObject>(new BossMeterPlayer(p));
    }
};
}  // namespace

TEST_F(GameObjectTest, TheBossMeterIsAnnouncedOnceWhenThePlayerExists) {
    game.objects.factory.Register("Player", &BossMeterPlayer::Create);
    Properties p = ProbeBag("boss");
    p.Set<bool>("use_boss_meter", true);
    boost::shared_ptr<ProbeObject> boss = SpawnProbe(game.objects, p);
    boss->DisableTick();  // the announcement does not need the tick
    game.Tick(2);
    // With no player there is nobody to tell. The flag must stay false, or the announcement would
    // be lost when a player appears later.
    EXPECT_FALSE(boss->bossMeterSent);
    Properties pp = ProbeBag("player1");
    pp.Set("classname", "Player");
    boost::shared_ptr<GameObject> player = game.objects.Instance(pp);
    game.player = player;
    ProbeObject::TheLog().clear();
    game.Tick(3);
    // The player was built last and so ticks first, which puts its tick ahead of the announcement.
    // Three ticks bring the boss line just once.
    EXPECT_EQ(Log(), (Lines{"tick player1", "tick end player1", "boss meter boss", "tick player1", "tick end player1",
                            "tick player1", "tick end player1"}));
    EXPECT_TRUE(boss->bossMeterSent);
}

TEST_F(GameObjectTest, ScriptedAnimationEndsAndLoopsOnTheRightTicks) {
    game.LoadLevelAnimations(XanFile({Straight("ten", 10)}));
    // Both cases share the same tick counts: x reaches 10 after 10 ticks, the 11th raises nothing,
    // and the 12th raises the event. At that point the looping run is back at x = 0, while the
    // other stays at 10 and stops being valid.
    for (bool loop : {false, true}) {
        SCOPED_TRACE(loop ? "looping" : "once");
        boost::shared_ptr<ProbeObject> a = Spawn(loop ? "looper" : "once");
        OneEvent end(*a, "XAnimEnd"), again(*a, "XAnimLoop");
        Properties msg;
        msg.Set("anim", "ten");
        msg.Set<bool>("loop", loop);
        a->RecvMessage("PlayXAnim", msg);
        EXPECT_TRUE(a->IsXanimValid());
        EXPECT_EQ(a->transform.position.x, 0.0f);  // moves on the next tick
        game.Tick(10);
        EXPECT_FLOAT_EQ(a->transform.position.x, 10.0f);
        game.Tick();
        EXPECT_EQ(end.count + again.count, 0);
        game.Tick();
        EXPECT_EQ(end.count, loop ? 0 : 1);
        EXPECT_EQ(again.count, loop ? 1 : 0);
        EXPECT_EQ(a->IsXanimValid(), loop);
        EXPECT_FLOAT_EQ(a->transform.position.x, loop ? 0.0f : 10.0f);
        // Takes this round's probe out of the table, so it does not go on ticking during the next
        // round.
        a->ReleaseFromManager();
    }
}

TEST_F(GameObjectTest, PlayXAnimOptions) {
    XanAnimation one;
    one.name = "hold";
    one.pos = {{0, 5, 5, 5}};
    one.rot = {{0, 0, 1, 0, 0}};
    game.LoadLevelAnimations(XanFile({Straight("ten", 10), one}));
    boost::shared_ptr<ProbeObject> a = SpawnProbe(game.objects, ProbeBag("a", 0, Vector3(100, 0, 0)));
    OneEvent end(*a, "XAnimEnd");

    Properties msg;
    msg.Set("anim", "ten");
    // A speed of 0 would never advance the animation; the object plays it at 1 instead, as checked
    // below.
    msg.Set<float>("speed", 0.0f);
    msg.Set<bool>("rel", true);
    a->RecvMessage("PlayXAnim", msg);
    EXPECT_EQ(a->xanimPlayer.speed, 1.0f);
    game.Tick(2);
    // The object began at x = 100 and the animation adds 2 after two ticks, giving 102. An
    // absolute one would have put it at 2.
    EXPECT_FLOAT_EQ(a->transform.position.x, 102.0f);  // relative to where it started

    // One key per track: finished at once, so the next tick ends it without
    // writing the transform.
    a->PlayXanim("hold", false, 1.0f, false);
    game.Tick();
    EXPECT_EQ(end.count, 1);
    EXPECT_FLOAT_EQ(a->transform.position.x, 102.0f);

    // Unknown names and a missing level change nothing.
    a->PlayXanim("ten", true, 1.0f, false);
    // The looping "ten" started just before has to keep playing, which is why the loop flag is
    // looked at and not merely whether something plays.
    a->PlayXanim("nope", false, 1.0f, false);
    EXPECT_TRUE(a->xanimPlayer.IsLooped());
    EXPECT_EQ(capture.Errors(), "ERROR: Unknown Xanim 'nope'\n");
    game.UnloadLevel();
    // Whatever still plays is stopped first, so the check below can only fail if the new call
    // starts an animation without a level.
    a->StopXanim();
    a->PlayXanim("ten", false, 1.0f, false);
    EXPECT_FALSE(a->IsXanimValid());

    capture.Clear();
    Properties bad;
    a->RecvMessage("PlayXAnim", bad);
    EXPECT_EQ(capture.Errors(), "ERROR: Missing required property 'anim'\n");
}

TEST_F(GameObjectTest, ARotationOnlyAnimationPlacesTheObjectAtTheOriginUnlessRelative) {
    XanAnimation turn;
    turn.name = "turn";
    // Only rotation keys are given: from the identity to a half turn about y, over 10 frames.
    turn.rot = {{0, 0, 0, 0, 1}, {10, 0, 1, 0, 0}};
    game.LoadLevelAnimations(XanFile({turn}));
    for (bool rel : {false, true}) {
        boost::shared_ptr<ProbeObject> a = SpawnProbe(game.objects, ProbeBag(rel ? "rel" : "abs", 0, Vector3(5, 6, 7)));
        a->PlayXanim("turn", false, 1.0f, rel);
        game.Tick(5);
        // With no position track the animation yields the origin. Relative playback adds that to
        // the starting place, so (5, 6, 7) is kept.
        EXPECT_EQ(a->transform.position, rel ? Vector3(5, 6, 7) : Vector3(0, 0, 0));
        // Frame 5 is halfway, a quarter turn with y near 0.71. Blending the keys without
        // normalising would give exactly 0.5 and fail this strict comparison.
        EXPECT_GT(a->transform.rotation.y, 0.5f);
        a->ReleaseFromManager();
    }
}

TEST_F(GameObjectTest, TheAnimationMovesTheSeekMover) {
    game.LoadLevelAnimations(XanFile({Straight("ten", 10)}));
    Properties p = ProbeBag("m");
    p.Set<bool>("mover", true);
    boost::shared_ptr<ProbeObject> m = SpawnProbe(game.objects, p);
    m->PlayXanim("ten", false, 1.0f, false);
    game.Tick(3);
    // The position is read from the mover and not from the transform: where an object has a mover,
    // the animation has to carry it along.
    EXPECT_FLOAT_EQ(m->mover->GetPos().x, 3.0f);
}

TEST_F(GameObjectTest, WarpToObjectTakesPositionAndRotationOnly) {
    game.LoadLevelAnimations(XanFile({Straight("ten", 10)}));
    Properties tp = ProbeBag("target", 0, Vector3(7, 8, 9));
    tp.Set<float>("qy", 1.0f);
    tp.Set<float>("qw", 0.0f);
    tp.Set<float>("sx", 5.0f);
    // The returned pointer is dropped on purpose. The manager's table keeps the target alive for
    // the lookup by name.
    SpawnProbe(game.objects, tp);
    boost::shared_ptr<ProbeObject> a = Spawn("a");
    // A looping animation would overwrite the new position on the next tick, so the warp is
    // expected to stop it.
    a->PlayXanim("ten", true, 1.0f, false);
    Properties msg;
    msg.Set("name", "target");
    a->RecvMessage("WarpToObject", msg);
    EXPECT_FALSE(a->IsXanimValid());
    EXPECT_EQ(a->transform.position, Vector3(7, 8, 9));
    EXPECT_EQ(a->transform.rotation.y, 1.0f);
    // The target's x scale is 5, so a value of 1 here shows that the scale was not taken over.
    EXPECT_EQ(a->transform.scale.x, 1.0f);

    // An unknown target leaves the object where it is and, unlike a missing required property,
    // reports no error.
    msg.Set("name", "nobody");
    a->RecvMessage("WarpToObject", msg);
    EXPECT_EQ(a->transform.position, Vector3(7, 8, 9));
    EXPECT_EQ(capture.Errors(), "");
}

TEST_F(GameObjectTest, TheModelStepEndsTheTickAndRaisesAnimDone) {
    Properties none;
    boost::shared_ptr<FramesModel> model(new FramesModel(none, 3));
    boost::shared_ptr<Material> material(new Material(none));
    // GetMaterial on the object is expected to find the material in slot 0 of its model.
    model->SetMaterial(material, 0);

    boost::shared_ptr<ProbeObject> a = Spawn("a");
    EXPECT_FALSE(a->GetModel());
    EXPECT_FALSE(a->GetMaterial());
    a->modelController.SetModel(model);
    EXPECT_EQ(a->GetModel(), model);
    EXPECT_EQ(a->GetMaterial(), material);

    // Three frames at half a frame per tick: the last frame is reached on
    // the fourth tick, once.
    OneEvent done(*a, "AnimDone");
    a->modelController.PlayAnimation("wave", false, 1.0f);
    game.Tick(3);
    EXPECT_EQ(done.count, 0);
    game.Tick();
    EXPECT_EQ(done.count, 1);
    game.Tick(3);
    EXPECT_EQ(done.count, 1);

    // Released during its tick: the model step and "AnimDone" still come,
    // then "Destruct".
    a->modelController.PlayAnimation("wave", false, 4.0f);
    // Speed 4 moves 4 × 0.5 = 2 frames per tick, so frame 2, the last of three, is reached in the
    // very tick that releases the object.
    a->onTick = [](ProbeObject &self) { self.ReleaseFromManager(); };
    OneEvent destruct(*a, "Destruct");
    a.reset();
    ProbeObject::TheLog().clear();
    game.Tick();
    EXPECT_EQ(Log(), (Lines{"tick a", "tick end a", "a AnimDone", "gone a", "a Destruct"}));
}

// An object keeps the game its store serves, also once released, but only
// while that game runs; its store and its stored self go with the release.
TEST_F(GameObjectTest, AnObjectReachesTheGameItsStoreServes) {
    // The host is named explicitly here; the next test covers a store that was given none.
    game.objects.SetHost(&game);
    boost::shared_ptr<ProbeObject> probe = Spawn("probe");
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->Game(), &game);
    EXPECT_EQ(probe->World(), &game.objects);
    EXPECT_EQ(probe->StoredSelf(), probe);

    boost::shared_ptr<ProbeObject> late;
    {
        // Constructing a second module makes it the running one, and the end of this block hands
        // that role back to the first.
        GameDouble other;  // now the running module: the probe's game has stopped answering
        EXPECT_EQ(probe->Game(), nullptr);
        // Built meanwhile, an object still belongs to its store's game, which
        // is not running: it never hears that game's ticks.
        late = Spawn("late");
        ASSERT_TRUE(late);
        EXPECT_EQ(late->Game(), nullptr);
        // Both modules are ticked, so the empty log rules out that either object listens to the
        // wrong game.
        game.Tick();
        other.Tick();
        EXPECT_TRUE(Log().empty());
    }
    EXPECT_EQ(probe->Game(), &game);
    EXPECT_EQ(late->Game(), &game);
    game.Tick();
    // The late object is still held and can reach its game again, yet it is absent from the log:
    // being built while that game was not running left it without ticks.
    EXPECT_EQ(Log(), (Lines{"tick probe", "tick end probe"}));

    probe->ReleaseFromManager();
    // The table and the stored self go with the release, but the game remains reachable, so code
    // that finishes after a release can still use it.
    EXPECT_EQ(probe->Game(), &game);
    EXPECT_EQ(probe->World(), nullptr);
    EXPECT_FALSE(probe->StoredSelf());
}

// A store nobody named a game for serves the module running as it builds.
TEST_F(GameObjectTest, AStoreWithoutAHostServesTheRunningModule) {
    // SetHost has not been called, so this answer comes from the module that is running.
    EXPECT_EQ(game.objects.Host(), &game);
    boost::shared_ptr<ProbeObject> probe = Spawn("probe");
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->Game(), &game);
    EXPECT_EQ(probe->World(), &game.objects);
    game.Tick();
    EXPECT_EQ(Log(), (Lines{"tick probe", "tick end probe"}));
}

// Whether an object ticks and what StoredSelf answers follow the table as it
// stands at that moment: names that come and go before an object move its
// place in the table, and a pair of its name may come to hold another.
TEST_F(GameObjectTest, TickingAndStoredSelfFollowTheTableAsItChanges) {
    boost::shared_ptr<ProbeObject> m = Spawn("m");
    ASSERT_TRUE(m);
    game.Tick();
    EXPECT_EQ(Log(), (Lines{"tick m", "tick end m"}));

    struct Step {
        const char *what;
        std::function<void()> change;
    };
    std::vector<boost::shared_ptr<ProbeObject> > others;
    // The steps run in this order on one table, each starting from what the last one left, and m
    // must tick exactly once after every change.
    const std::vector<Step> steps = {
        {"one name more", [&] { others.push_back(Spawn("o0")); }},
        {"many names more",
         [&] {
             for (int i = 1; i < 40; ++i) others.push_back(Spawn("o" + std::to_string(i)));
         }},
        {"one name less", [&] { others.front()->ReleaseFromManager(); }},
        {"many names less",
         [&] {
             // Steps over the odd indices, so o0, released in the step before, is not released
             // twice. Of the 40 extra objects 19 stay stored: o2, o4 and so on up to o38.
             for (size_t i = 1; i < others.size(); i += 2) others[i]->ReleaseFromManager();
         }},
        {"the table taken out and put back",
         [&] {
             // Swapping the sequence empties the table without releasing anyone. It has to be
             // swapped back before the next tick, since m finds itself by what the table holds.
             GameObjectManager::ObjectMap::Sequence held;
             held.swap(game.objects.objects.pairs);
             EXPECT_FALSE(m->StoredSelf());
             held.swap(game.objects.objects.pairs);
         }},
    };
    for (const Step &step : steps) {
        step.change();
        ProbeObject::TheLog().clear();
        game.Tick();
        const Lines log = Log();
        EXPECT_EQ(std::count(log.begin(), log.end(), "tick m"), 1) << step.what;
        EXPECT_EQ(m->StoredSelf(), m) << step.what;
        for (size_t i = 0; i < others.size(); ++i) {
            // A release clears the manager, so this tells who should tick. Released objects are
            // still held in the vector and would show up in the log if they did.
            const bool stored = others[i]->manager != nullptr;
            EXPECT_EQ(std::count(log.begin(), log.end(), "tick " + others[i]->name), stored ? 1 : 0) << step.what;
        }
    }

    // A namesake put in m's own pair (made apart, as the store refuses a
    // taken name): m is no longer stored and stops ticking, the namesake
    // ticks in its place.
    Properties bag = ProbeBag("m");
    // The factory is called directly here, so the manager key that the object manager would add
    // has to be set by hand.
    bag.Set<GameObject::Manager *>("manager", &game.objects);
    boost::shared_ptr<ProbeObject> twin =
        boost::dynamic_pointer_cast<ProbeObject>(game.objects.factory.Instance("Probe", bag));
    ASSERT_TRUE(twin);
    // Both objects are named "m", so the usual "tick m" lines could not tell them apart. These
    // actions log a different line for each.
    m->onTick = [](ProbeObject &) { ProbeObject::Log("m itself"); };
    twin->onTick = [](ProbeObject &) { ProbeObject::Log("twin"); };
    struct Holder {
        const char *what;
        boost::shared_ptr<ProbeObject> stored, other;
    };
    for (const Holder &h : {Holder{"the namesake in m's pair", twin, m}, Holder{"m put back", m, twin}}) {
        // Replaces the object under an existing name. The second round puts m back, which shows
        // that losing its place does not silence an object for good.
        game.objects.objects.Set("m", h.stored);
        EXPECT_EQ(h.stored->StoredSelf(), h.stored) << h.what;
        EXPECT_FALSE(h.other->StoredSelf()) << h.what;
        ProbeObject::TheLog().clear();
        game.Tick();
        const Lines log = Log();
        EXPECT_EQ(std::count(log.begin(), log.end(), h.stored == m ? "m itself" : "twin"), 1) << h.what;
        EXPECT_EQ(std::count(log.begin(), log.end(), h.stored == m ? "twin" : "m itself"), 0) << h.what;
    }
}
