#pragma once
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "Game/GameObject.h"
#include "Math/Vector3.h"

class GameObjectManager;
struct CheckpointSaveData;

// Shows and hides other world objects: by their distance from the view
// camera, or between two triggers the player touches. It only switches the
// objects' draw and tick; it never keeps one alive, and outside a checkpoint
// restore it never destroys one. Objects that go away are remembered by name
// hash so a checkpoint can keep them gone.
class ObjectVisManager : public GameObject {
public:
    // One managed object. An object may stand in several entries.
    class Object {
    public:
        Object(const boost::shared_ptr<GameObject> &object, float distance, bool enabled);
        Object(const boost::shared_ptr<GameObject> &object, const std::string &triggerA, const std::string &triggerB,
               bool enabled);

        void Enable();
        void Disable();
        // The name matches and the object still exists.
        bool IsNamed(const std::string &other) const;
        bool Exists() const { return !object.expired(); }

        std::string name;
        boost::weak_ptr<GameObject> object;
        // Where the object stood when it was added; never updated.
        Vector3 position;
        // 0 for a trigger entry.
        float drawDistanceSq;
        std::string triggerA;
        std::string triggerB;
        bool enabled;
    };

    explicit ObjectVisManager(Properties &props);
    ~ObjectVisManager() override;

    void OnFrameTick() override;

    void AddObject(const boost::shared_ptr<GameObject> &object, float distance, bool enabled);
    void AddObject(const boost::shared_ptr<GameObject> &object, const std::string &triggerA,
                   const std::string &triggerB, bool enabled);
    // True when the trigger is (now) listened to.
    bool SubscribeToTrigger(const std::string &triggerName);
    void TriggerTouched(const std::string &triggerName);
    // Replays the trigger sequence up to and including the first triggerName.
    void SkipToTrigger(const std::string &triggerName);
    // The first live entry's draw distance for that name; 0 for none (or a trigger entry).
    float GetObjectDrawDistance(const std::string &objectName) const;

    void Save(CheckpointSaveData &record) const;
    void Restore(const CheckpointSaveData &record);
    void ReleaseExpiredObjectsAfterRestore();
    void EnableObjectsAfterRestore();

    void MSG_AddObjects(Properties &payload);
    void MSG_SkipToTrigger(Properties &payload);
    void OnTriggerTouched(Properties &payload);

    // At most as many as the scripts' ledger lets a world hold objects.
    static const size_t kMostEntries = 8192;
    std::vector<Object> entries;
    std::vector<std::string> subscribedTriggers;
    std::vector<std::string> triggerSequence;
    std::vector<uint64_t> expiredObjects;
    std::vector<uint64_t> enabledAfterRestore;
    bool restoreDone;
    bool hasObjects;

private:
    void LoadTriggerSequence();
    void AppendEntry(Object &entry);
    void TickGarbageCollect();
    void CollectGoneEntries();
    void TickVis();
};

// The name the game and the script interface look the manager up by.
extern const char *const kObjectVisManagerName;

// The live object of that name when it is an ObjectVisManager; empty otherwise.
boost::shared_ptr<ObjectVisManager> FindObjectVisManager(GameObjectManager &world,
                                                         const std::string &name = kObjectVisManagerName);

// The level's visibility manager ("ObjectVisManager") writes which of its
// objects are shown and which are gone into the record; without one the
// record is left as it was.
void SaveVisibilityState(GameObjectManager &world, CheckpointSaveData &data);
// Hands the record's visibility lists to the rebuilt level's manager, which
// applies them on its next tick; without one nothing happens.
void RestoreVisibilityState(GameObjectManager &world, const CheckpointSaveData &data);
