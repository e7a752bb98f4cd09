/*
 * Checks how a visibility manager switches drawing and ticking of the objects handed to it, either
 * by camera distance or by a pair of triggers. The tests spawn plain markers, hand them over as
 * Lua tables in an "AddObjects" message, then move the camera, send trigger events or replay the
 * trigger sequence. Results are read from the objects' flags, the manager's own lists and the
 * captured print and error lines. An object has to exist before it is handed over, as an unknown
 * name makes no entry. Distance entries change on a tick, trigger entries as soon as the event is
 * sent.
 */
#include <gtest/gtest.h>

#include <functional>

#include "VisKit.h"
#include "code/game/objects/ObjectVisManager.h"
#include "code/game/objects/Trigger.h"

using namespace vistest;

namespace {

class ObjectVisManagerTest : public VisTest {
protected:
    // The sequence is Lua source for a table. An empty one leaves the property out altogether
    // instead of passing an empty table.
    boost::shared_ptr<ObjectVisManager> Manager(const std::string &sequence = "") {
        Properties p;
        if (!sequence.empty()) p = Table("{ triggerSequence = " + sequence + " }");
        return SpawnAs<ObjectVisManager>("ObjectVisManager", "ObjectVisManager", p);
    }
    // The text is evaluated as Lua and its value passed on unchecked, so a test can also send a
    // string or a number where a list belongs.
    void AddObjects(ObjectVisManager &manager, const std::string &objects) {
        Properties payload;
        payload.Set<luabind::object>("objects", Eval(objects));
        manager.RecvMessage("AddObjects", payload);
    }
    // A "TouchedPlayer" from the named trigger object, as it raises it.
    void Touch(const std::string &trigger) {
        boost::shared_ptr<GameObject> object = game.objects.Get(trigger);
        // A failed ASSERT here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(object);
        Properties payload;
        payload.Set("triggername", trigger);
        GameObject::EventPtr touched;
        ASSERT_TRUE(object->GetEvent("TouchedPlayer", touched));
        touched->Send(payload);
    }
    // Drawing and ticking must be switched together. An object with only one of them on is
    // recorded as a failure and counts as off.
    static bool On(const boost::shared_ptr<GameObject> &object) {
        EXPECT_EQ(object->drawEnabled, object->tickEnabled) << object->name;
        return object->drawEnabled && object->tickEnabled;
    }
};

}  // namespace

// The crate stands at z 100 with a distance of 100. A camera at 0 is exactly 100 away, which is
// still on; at -1 it is 101 away, which is off.
TEST_F(ObjectVisManagerTest, DistanceEntryIsOnAtExactlyItsDistanceAndOffOneUnitFarther) {
    boost::shared_ptr<ObjectVisManager> manager = Manager();
    boost::shared_ptr<GameObject> crate = Marker("crate", Vector3(0, 0, 100));
    game.PlaceCamera(Vector3(0, 0, 0));

    AddObjects(*manager, "{ { name = 'crate', dist = 100 } }");
    ASSERT_EQ(manager->entries.size(), 1u);
    EXPECT_FALSE(On(crate));  // added off; the distance test comes with the tick
    EXPECT_NE(lines.Prints().find("@_@   ObjectVisManager: Adding 'crate'\n@_@   ObjectVisManager: Disabling 'crate'\n"),
              std::string::npos);

    game.Tick();
    EXPECT_TRUE(On(crate));

    // The test uses where the object stood when it was added.
    crate->transform.position = Vector3(0, 0, 10000);
    game.Tick();
    EXPECT_TRUE(On(crate));

    game.PlaceCamera(Vector3(0, 0, -1));
    game.Tick();
    EXPECT_FALSE(On(crate));
    // One line from being added and one from the move to -1; the prints are not cleared in
    // between.
    EXPECT_EQ(Count(lines.Prints(), "@_@   ObjectVisManager: Disabling 'crate'\n"), 2);

    // The view offset counts.
    game.camera.SetPosOffset(Vector3(0, 0, 1));
    // Position -1 plus offset 1 puts the view back at 0, so the distance is 100 again.
    game.Tick();
    EXPECT_TRUE(On(crate));

    // No view camera: nothing is switched.
    game.withCamera = false;
    // This is far beyond the crate's distance, so only the lack of a camera keeps it on.
    game.PlaceCamera(Vector3(0, 0, -500));
    game.Tick();
    EXPECT_TRUE(On(crate));
}

// An entry needs either a positive distance with at most one trigger name, or two different
// trigger names without a distance. The 'ghost' rows pin the order of the checks: a distance
// together with both triggers is refused before the object is looked up, while equal triggers or a
// negative distance are refused only after the lookup has printed its line.
TEST_F(ObjectVisManagerTest, EntryShapes) {
    struct Case {
        const char *entry;
        bool added;
        float distance;  // of an added entry; 0 for a trigger entry
        bool cantFind;
    } cases[] = {
        {"{ name = 'a', dist = 50 }", true, 50.0f, false},
        {"{ name = 'a', dist = 50, triggerA = 't1' }", true, 50.0f, false},
        {"{ name = 'a', dist = 50, triggerB = 't2' }", true, 50.0f, false},
        {"{ name = 'a', triggerA = 't1', triggerB = 't2' }", true, 0.0f, false},
        {"{ name = 'a', dist = 0 }", false, 0, false},
        {"{ name = 'a', dist = -5 }", false, 0, false},
        {"{ name = 'a', dist = 0/0 }", false, 0, false},
        {"{ name = 'a', dist = 50, triggerA = 't1', triggerB = 't2' }", false, 0, false},
        {"{ name = 'ghost', dist = 50, triggerA = 't1', triggerB = 't2' }", false, 0, false},
        {"{ name = 'a', dist = 50, triggerA = 5 }", false, 0, false},
        {"{ name = 'a', dist = 'far' }", false, 0, false},
        {"{ name = 'a', triggerA = 't1' }", false, 0, false},
        {"{ name = 'a', triggerA = 't1', triggerB = 't1' }", false, 0, false},
        {"{ name = 'ghost', triggerA = 't1', triggerB = 't1' }", false, 0, true},
        {"{ name = 'ghost', dist = -1 }", false, 0, true},
        {"{ name = 'ghost', dist = 50 }", false, 0, true},
        {"{ name = 5, dist = 50 }", false, 0, false},
        {"{ name = '', dist = 50 }", false, 0, false},
        {"{ dist = 50 }", false, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry);
        boost::shared_ptr<ObjectVisManager> manager = Manager();
        Marker("a");
        // Drops what spawning printed, so the checks below see only the lines from AddObjects.
        lines.Clear();
        AddObjects(*manager, std::string("{ ") + c.entry + " }");
        ASSERT_EQ(manager->entries.size(), c.added ? 1u : 0u);
        if (c.added) {
            // The distance is kept squared: 50 is stored as 2500, and a trigger entry holds 0.
            EXPECT_EQ(manager->entries[0].drawDistanceSq, c.distance * c.distance);
            // A distance entry keeps no triggerA, even in the row that names one beside its
            // distance.
            EXPECT_EQ(manager->entries[0].triggerA.empty(), c.distance > 0.0f);
            EXPECT_TRUE(manager->hasObjects);
        }
        EXPECT_EQ(lines.Prints().find("@_@   ObjectVisManager: Can't find object named 'ghost'\n") != std::string::npos,
                  c.cantFind);
        // Refused entries raise no error line, not even those with a value of the wrong type.
        EXPECT_EQ(lines.Errors(), "");
        // The next case spawns its manager and marker under the same names, so the old ones must
        // go first.
        game.objects.objects.Clear();
    }
}

TEST_F(ObjectVisManagerTest, OddObjectListsAreSkipped) {
    boost::shared_ptr<ObjectVisManager> manager = Manager();
    Marker("a");
    manager->RecvMessage("AddObjects");
    EXPECT_NE(lines.Errors().find("ERROR: Missing required property 'objects'\n"), std::string::npos);

    // Only numbered tables count.
    AddObjects(*manager, "{ x = { name = 'a', dist = 10 }, 'a', 7, [5] = { name = 'a', dist = 10 } }");
    // Only [5] qualifies: x is not a number key, and 'a' and 7 are not tables. The gap before 5
    // does not end the list.
    EXPECT_EQ(manager->entries.size(), 1u);
    AddObjects(*manager, "'a'");
    AddObjects(*manager, "42");
    EXPECT_EQ(manager->entries.size(), 1u);

    // Added twice: two entries; the first answers for the distance.
    AddObjects(*manager, "{ { name = 'a', dist = 30 } }");
    ASSERT_EQ(manager->entries.size(), 2u);
    // The first entry came from [5] with distance 10; the second, with 30, is not consulted.
    EXPECT_FLOAT_EQ(manager->GetObjectDrawDistance("a"), 10.0f);
    // A name without an entry gives 0, the same answer as for a trigger entry.
    EXPECT_EQ(manager->GetObjectDrawDistance("b"), 0.0f);
}

// triggerA switches an entry on and triggerB switches it off. A trigger may serve several entries
// in different roles, as t2 does here: off for the door, on for the gate.
TEST_F(ObjectVisManagerTest, TriggerPairsSwitchOnAndOff) {
    boost::shared_ptr<ObjectVisManager> manager = Manager();
    Spawn("Trigger", "t1");
    Spawn("Trigger", "t2");
    Marker("notrigger");
    boost::shared_ptr<GameObject> door = Marker("door");
    boost::shared_ptr<GameObject> gate = Marker("gate");
    AddObjects(*manager,
               "{ { name = 'door', triggerA = 't1', triggerB = 't2' },"
               "  { name = 'gate', triggerA = 't2', triggerB = 'notrigger' } }");
    // One subscription each, and an object without the event is listed but not heard.
    EXPECT_EQ(manager->subscribedTriggers, (std::vector<std::string>{"t1", "t2", "notrigger"}));
    EXPECT_EQ(manager->GetObjectDrawDistance("door"), 0.0f);
    EXPECT_FALSE(On(door));
    EXPECT_FALSE(On(gate));

    Touch("t1");
    EXPECT_TRUE(On(door));
    EXPECT_FALSE(On(gate));
    // One event does both: the door goes off and the gate comes on.
    Touch("t2");
    EXPECT_FALSE(On(door));
    EXPECT_TRUE(On(gate));

    // A second touch switches again and prints again.
    lines.Clear();
    // Both objects are already in the state t2 asks for. The manager switches them regardless, in
    // the order of its entries.
    Touch("t2");
    EXPECT_EQ(lines.Prints(), "@_@   ObjectVisManager: Disabling 'door'\n@_@   ObjectVisManager: Enabling 'gate'\n");

    // A payload without a name, or naming a trigger we never asked to hear, switches nothing.
    lines.Clear();
    GameObject::EventPtr touched;
    ASSERT_TRUE(game.objects.Get("t1")->GetEvent("TouchedPlayer", touched));
    Properties empty;
    touched->Send(empty);
    EXPECT_NE(lines.Errors().find("ERROR: Missing required property 'triggername'\n"), std::string::npos);
    Properties stranger;
    stranger.Set("triggername", "elsewhere");
    // Sent through t1's own event, yet the door stays off: the name in the payload decides, not
    // the object that sent it.
    touched->Send(stranger);
    EXPECT_FALSE(On(door));
    EXPECT_EQ(lines.Prints(), "");
}

// Here the trigger raises the event itself. It stands at z 50: the player at 0 does not set it
// off, but at 40 does.
TEST_F(ObjectVisManagerTest, ARealTriggerSwitchesItsEntry) {
    boost::shared_ptr<ObjectVisManager> manager = Manager();
    Spawn("Trigger", "t1", At(Vector3(0, 0, 50)));
    Marker("t2");
    boost::shared_ptr<GameObject> door = Marker("door");
    boost::shared_ptr<GameObject> player = Marker("player1", Vector3(0, 0, 0));
    game.player = player;
    AddObjects(*manager, "{ { name = 'door', triggerA = 't1', triggerB = 't2' } }");

    game.objects.Get("t1")->RecvMessage("EnableTrigger");
    game.Tick();
    EXPECT_FALSE(On(door));
    player->transform.position = Vector3(0, 0, 40);
    game.Tick();
    EXPECT_TRUE(On(door));
}

TEST_F(ObjectVisManagerTest, SkipToTriggerReplaysUpToTheFirstOccurrence) {
    boost::shared_ptr<ObjectVisManager> manager = Manager("{ 't1', 't2', 7, 't3', 't2', 't4' }");
    // The number 7 is dropped, while the repeated t2 is kept in its place.
    EXPECT_EQ(manager->triggerSequence, (std::vector<std::string>{"t1", "t2", "t3", "t2", "t4"}));
    // The trace names the manager with each trigger of its sequence.
    std::string sequence;
    for (const char *trigger : {"t1", "t2", "t3", "t2", "t4"})
        sequence += "@_@   ObjectVisManager '" + manager->name + "': trigger '" + trigger + "' in its sequence\n";
    EXPECT_NE(lines.Prints().find(sequence), std::string::npos) << lines.Prints();

    // No trigger objects at all: the replay does not need them.
    boost::shared_ptr<GameObject> hall = Marker("hall");
    boost::shared_ptr<GameObject> yard = Marker("yard");
    boost::shared_ptr<GameObject> roof = Marker("roof");
    AddObjects(*manager,
               "{ { name = 'hall', triggerA = 't1', triggerB = 't2' },"
               "  { name = 'yard', triggerA = 't2', triggerB = 't4' },"
               "  { name = 'roof', triggerA = 't3', triggerB = 't4' } }");
    // Names with no object behind them are not listed, unlike an object that merely lacks the
    // event.
    EXPECT_TRUE(manager->subscribedTriggers.empty());

    Properties payload;
    payload.Set("name", "t2");
    // Replays t1 and then the first t2, and stops there, though t2 comes up again later.
    manager->RecvMessage("SkipToTrigger", payload);
    EXPECT_FALSE(On(hall));  // on at t1, off at t2
    EXPECT_TRUE(On(yard));
    EXPECT_FALSE(On(roof));  // t3 lies past the first t2

    lines.Clear();
    payload.Set("name", "t9");
    manager->RecvMessage("SkipToTrigger", payload);
    // An unknown name is refused before anything is replayed, so no entry is switched.
    EXPECT_EQ(lines.Errors(), "ObjectVisManager::SkipToTrigger: unknown trigger 't9'\n");
    EXPECT_EQ(lines.Prints(), "");

    // Without a name nothing happens; a name of another type warns.
    manager->RecvMessage("SkipToTrigger");
    payload.Set<float>("name", 3.0f);
    manager->RecvMessage("SkipToTrigger", payload);
    EXPECT_NE(lines.Errors().find("WARNING: PROPERTY 'name' failed to cast\n"), std::string::npos);
    EXPECT_EQ(lines.Prints(), "");

    // This time the whole sequence runs: yard comes on at t2 and roof at t3, and t4 switches both
    // off.
    manager->SkipToTrigger("t4");
    EXPECT_FALSE(On(yard));
    EXPECT_FALSE(On(roof));
}

TEST_F(ObjectVisManagerTest, AnOddTriggerSequenceLeavesItEmpty) {
    // A Lua value that is not a table.
    EXPECT_TRUE(Manager("'t1'")->triggerSequence.empty());
    game.objects.objects.Clear();
    Properties p;
    // A property that is not a Lua value at all. The cast warns, but the manager still spawns.
    p.Set<float>("triggerSequence", 1.0f);
    boost::shared_ptr<ObjectVisManager> manager = SpawnAs<ObjectVisManager>("ObjectVisManager", "m", p);
    ASSERT_TRUE(manager);
    EXPECT_TRUE(manager->triggerSequence.empty());
    EXPECT_NE(lines.Errors().find("WARNING: PROPERTY 'triggerSequence' failed to cast\n"), std::string::npos);
}

TEST_F(ObjectVisManagerTest, AGoneObjectIsForgottenWithOneLineAndRememberedOnce) {
    boost::shared_ptr<ObjectVisManager> manager = Manager();
    Marker("barrel", Vector3(0, 0, 10));
    Marker("keg", Vector3(0, 0, 10));
    AddObjects(*manager, "{ { name = 'barrel', dist = 100 }, { name = 'keg', dist = 100 } }");
    game.Tick();

    game.objects.Get("barrel")->ReleaseFromManager();
    lines.Clear();
    // The manager notices the missing object on its tick; it then drops the entry and keeps the
    // hash of the name.
    game.Tick();
    EXPECT_EQ(Count(lines.Prints(), "@_@   ObjectVisManager: 'barrel' is no longer managed\n"), 1);
    ASSERT_EQ(manager->entries.size(), 1u);
    EXPECT_EQ(manager->entries[0].name, "keg");
    EXPECT_EQ(manager->expiredObjects, (std::vector<uint64_t>{Hash("barrel")}));
    game.Tick();
    EXPECT_EQ(Count(lines.Prints(), "is no longer managed"), 1);

    // A namesake handed over again and gone again: a line per entry, the name once.
    Marker("barrel");
    AddObjects(*manager, "{ { name = 'barrel', dist = 5 }, { name = 'barrel', dist = 6 } }");
    game.objects.Get("barrel")->ReleaseFromManager();
    lines.Clear();
    game.Tick();
    // Both entries are dropped with a line each, but the hash was already remembered from the
    // first time and is not added again.
    EXPECT_EQ(Count(lines.Prints(), "@_@   ObjectVisManager: 'barrel' is no longer managed\n"), 2);
    EXPECT_EQ(manager->expiredObjects, (std::vector<uint64_t>{Hash("barrel")}));

    // A manager that goes leaves its objects as they were.
    boost::shared_ptr<GameObject> keg = game.objects.Get("keg");
    manager->ReleaseFromManager();
    // Lets go of the test's own pointer too, which would otherwise keep the manager alive.
    manager.reset();
    EXPECT_TRUE(On(keg));
}

// The entry list grows while the manager is still acting on a trigger, so its walk over the
// entries must survive an addition made from inside it.
TEST_F(ObjectVisManagerTest, ObjectsAddedFromASwitchHandlerAreKept) {
    boost::shared_ptr<ObjectVisManager> manager = Manager();
    Spawn("Trigger", "t1");
    Marker("t2");
    boost::shared_ptr<GameObject> door = Marker("door");
    Marker("late");
    AddObjects(*manager, "{ { name = 'door', triggerA = 't1', triggerB = 't2' } }");

    // The switched object's event makes the script hand over more objects.
    EventClient<Properties> listener;
    // The delegate binds to a member function, so this struct carries the lambda.
    struct Adder {
        void On(Properties &) { add(); }
        std::function<void()> add;
    } adder{[&] { AddObjects(*manager, "{ { name = 'late', triggerA = 't1', triggerB = 't2' } }"); }};
    listener.Subscribe(door.get(), "DrawEnabled", fastdelegate::MakeDelegate(&adder, &Adder::On));
    Touch("t1");
    // The door's entry plus the one added by the handler, which ran once.
    ASSERT_EQ(manager->entries.size(), 2u);
    EXPECT_TRUE(On(door));
}
