#include <gtest/gtest.h>

#include "VisKit.h"
#include "code/game/save/CheckpointSavegame.h"
#include "code/game/objects/ObjectVisManager.h"

using namespace vistest;

namespace {

class ObjectVisCheckpointTest : public VisTest {
protected:
    // What the level script does on every load: the manager, a barrel by
    // distance, two doors between triggers, a lamp not handed over.
    boost::shared_ptr<ObjectVisManager> BuildLevel() {
        boost::shared_ptr<ObjectVisManager> manager =
            SpawnAs<ObjectVisManager>("ObjectVisManager", "ObjectVisManager", Table("{ triggerSequence = { 't1', 't2' } }"));
        Marker("barrel", Vector3(0, 0, 50));
        Marker("door");
        Marker("gate");
        Marker("shed");
        Marker("lamp");
        Marker("t1");
        Marker("t2");
        Properties payload;
        payload.Set<luabind::object>("objects", Eval("{ { name = 'barrel', dist = 100 },"
                                                     "  { name = 'door', triggerA = 't1', triggerB = 't2' },"
                                                     "  { name = 'gate', triggerA = 't1', triggerB = 't2' },"
                                                     "  { name = 'shed', triggerA = 't2', triggerB = 't1' } }"));
        manager->RecvMessage("AddObjects", payload);
        return manager;
    }
    // A level reload: every object goes, the script builds them again.
    boost::shared_ptr<ObjectVisManager> Reload() {
        game.objects.objects.Clear();
        return BuildLevel();
    }
    bool On(const std::string &name) {
        boost::shared_ptr<GameObject> object = game.objects.Get(name);
        return object && object->drawEnabled && object->tickEnabled;
    }
    // Through the file's bytes, as a load would see it.
    static CheckpointSaveData ThroughFile(const CheckpointSaveData &data) {
        CheckpointRecordBytes bytes;
        EncodeCheckpointRecord(data, bytes);
        CheckpointSaveData read;
        DecodeCheckpointRecord(bytes, read);
        return read;
    }
};

}  // namespace

TEST_F(ObjectVisCheckpointTest, SaveReloadRestore) {
    boost::shared_ptr<ObjectVisManager> manager = BuildLevel();
    game.Tick();
    manager->SkipToTrigger("t1");  // door and gate on, shed off
    game.objects.Get("barrel")->ReleaseFromManager();
    game.objects.Get("lamp")->ReleaseFromManager();  // never managed: not remembered
    game.Tick();
    ASSERT_EQ(manager->expiredObjects, (std::vector<uint64_t>{Hash("barrel")}));

    CheckpointSaveData saved;
    SaveVisibilityState(game.objects, saved);
    EXPECT_EQ(saved.expiredObjectCount, 1u);
    EXPECT_EQ(saved.expiredObjectNames[0], Hash("barrel"));
    EXPECT_EQ(saved.enabledObjectCount, 2u);
    EXPECT_EQ(saved.enabledObjectNames[0], Hash("door"));
    EXPECT_EQ(saved.enabledObjectNames[1], Hash("gate"));
    EXPECT_EQ(saved.enabledObjectNames[2], 0u);
    EXPECT_EQ(saved.expiredObjectNames[1], 0u);

    manager = Reload();
    ASSERT_TRUE(Alive("barrel"));
    RestoreVisibilityState(game.objects, ThroughFile(saved));
    EXPECT_FALSE(manager->restoreDone);
    EXPECT_TRUE(Alive("barrel"));  // nothing happens before the tick

    game.PlaceCamera(Vector3(0, 0, 5000));  // far from everything
    lines.Clear();
    game.Tick();
    EXPECT_TRUE(manager->restoreDone);
    EXPECT_FALSE(Alive("barrel"));
    EXPECT_EQ(Count(lines.Prints(), "@_@   ObjectVisManager: 'barrel' is no longer managed\n"), 1);
    EXPECT_EQ(manager->expiredObjects, (std::vector<uint64_t>{Hash("barrel")}));
    EXPECT_TRUE(On("door"));
    EXPECT_TRUE(On("gate"));
    EXPECT_FALSE(On("shed"));
    EXPECT_TRUE(On("lamp"));  // the reload spawned it again; nobody manages it
    EXPECT_TRUE(manager->enabledAfterRestore.empty());

    // Once is enough: later ticks change nothing.
    lines.Clear();
    game.Tick();
    EXPECT_EQ(lines.Prints(), "");
}

TEST_F(ObjectVisCheckpointTest, AnExpiredNameIsReleasedManagedOrNot) {
    BuildLevel();
    CheckpointSaveData data;
    data.SetExpiredObjects({Hash("lamp"), Hash("nothing-of-that-name")});
    RestoreVisibilityState(game.objects, data);
    game.Tick();
    EXPECT_FALSE(Alive("lamp"));
    EXPECT_TRUE(Alive("barrel"));
    // Every entry is switched by the list, which names none of them.
    EXPECT_FALSE(On("door"));
}

TEST_F(ObjectVisCheckpointTest, ListsBeyondTheRecordAreClamped) {
    boost::shared_ptr<ObjectVisManager> manager = BuildLevel();
    for (uint64_t i = 0; i < 300; ++i) manager->expiredObjects.push_back(1000 + i);
    for (int i = 0; i < 40; ++i) {
        const std::string name = "m" + std::to_string(i);
        manager->AddObject(Marker(name), "tA", "tB", true);
    }
    CheckpointSaveData saved;
    manager->Save(saved);
    EXPECT_EQ(saved.expiredObjectCount, 256u);
    EXPECT_EQ(saved.expiredObjectNames[0], 1000u);
    EXPECT_EQ(saved.expiredObjectNames[255], 1255u);
    EXPECT_EQ(saved.enabledObjectCount, 32u);
    EXPECT_EQ(saved.enabledObjectNames[0], Hash("m0"));
    EXPECT_EQ(saved.enabledObjectNames[31], Hash("m31"));

    // A record that claims more than it holds.
    saved.expiredObjectCount = 300;
    saved.enabledObjectCount = 40;
    manager->Restore(saved);
    EXPECT_EQ(manager->expiredObjects.size(), 256u);
    EXPECT_EQ(manager->enabledAfterRestore.size(), 32u);
    saved.expiredObjectCount = 0xffffffffu;
    saved.enabledObjectCount = 0xffffffffu;
    manager->Restore(saved);
    EXPECT_EQ(manager->expiredObjects.size(), 256u);
    EXPECT_EQ(manager->enabledAfterRestore.size(), 32u);

    // Enabled entries past the 32nd are switched off by the pass.
    game.Tick();
    EXPECT_TRUE(On("m31"));
    EXPECT_FALSE(On("m32"));
}

TEST_F(ObjectVisCheckpointTest, NoExpiredNamesMeansNoState) {
    boost::shared_ptr<ObjectVisManager> manager = BuildLevel();
    manager->expiredObjects.push_back(Hash("old"));
    CheckpointSaveData record;
    record.SetEnabledObjects({Hash("door"), Hash("gate")});
    manager->Restore(record);
    EXPECT_TRUE(manager->expiredObjects.empty());
    EXPECT_TRUE(manager->restoreDone);
    EXPECT_TRUE(manager->enabledAfterRestore.empty());
    game.Tick();
    EXPECT_FALSE(On("door"));  // trigger entries keep their state from "AddObjects"

    // A restore waiting keeps its enabled list through such a record.
    CheckpointSaveData full;
    full.SetExpiredObjects({Hash("nothing")});
    full.SetEnabledObjects({Hash("door")});
    manager->Restore(full);
    manager->Restore(record);
    EXPECT_FALSE(manager->restoreDone);
    EXPECT_EQ(manager->enabledAfterRestore, (std::vector<uint64_t>{Hash("door")}));
    game.Tick();
    EXPECT_TRUE(On("door"));
}

TEST_F(ObjectVisCheckpointTest, ARestoreWaitsForTheFirstObject) {
    boost::shared_ptr<ObjectVisManager> manager =
        SpawnAs<ObjectVisManager>("ObjectVisManager", "ObjectVisManager");
    Marker("barrel");
    Marker("door");
    CheckpointSaveData record;
    record.SetExpiredObjects({Hash("barrel")});
    record.SetEnabledObjects({Hash("door")});
    RestoreVisibilityState(game.objects, record);
    game.Tick(3);
    EXPECT_TRUE(Alive("barrel"));
    EXPECT_FALSE(manager->restoreDone);

    manager->AddObject(game.objects.Get("door"), "t1", "t2", false);
    EXPECT_TRUE(Alive("barrel"));
    game.Tick();
    EXPECT_FALSE(Alive("barrel"));
    EXPECT_TRUE(On("door"));
    EXPECT_TRUE(manager->restoreDone);
}

TEST_F(ObjectVisCheckpointTest, WithoutAManagerTheRecordIsLeftAlone) {
    Marker("ObjectVisManager");  // the name, but not the class
    CheckpointSaveData record;
    record.SetExpiredObjects({7, 8});
    SaveVisibilityState(game.objects, record);
    EXPECT_EQ(record.expiredObjectCount, 2u);
    RestoreVisibilityState(game.objects, record);  // nothing to hand it to
    game.Tick();
}
