#pragma once
#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include "Engine/ObjectManager.h"
#include "Game/GameObject.h"

// The store of the world's live objects: makes them by "classname", keeps
// them by "name" and answers line and sphere queries over all of them.
class GameObjectManager : public ObjectManager<std::string, GameObject> {
public:
    typedef boost::shared_ptr<GameObject> Ptr;

    // The first object a line touches. t is an exclusive bound on the way in
    // and the contact's first parameter on the way out.
    struct GetFirstObjectTouchingLineInfo {
        GetFirstObjectTouchingLineInfo() : t(10000000.0f), t2(10000000.0f) {}
        Vector3 start;
        // Not necessarily of unit length; the line is start + s x direction.
        Vector3 direction;
        CollisionInfo collision;
        Ptr object;
        float t;
        float t2;
    };

    struct GetObjectsTouchingLineInfo {
        struct Result {
            CollisionInfo collision;
            Ptr object;
            float t;
            float t2;
        };
        Vector3 start;
        Vector3 direction;
        std::vector<Result> results;
    };

    struct GetObjectsTouchingSphereInfo {
        GetObjectsTouchingSphereInfo() : radius(0.0f) {}
        struct Result {
            Ptr object;
            Vector3 point;
        };
        Vector3 centre;
        float radius;
        std::vector<Result> results;
    };

    GameObjectManager() {}
    ~GameObjectManager() override {}

    // The game module the stored objects belong to: the one its owner named,
    // else the running game module (null without one).
    GameInterface *Host() const;
    void SetHost(GameInterface *game) { host = game; }

    // Makes an object of the bag's "classname" named by its "name" and
    // stores it; empty when the name is taken or the class unknown. Puts
    // "manager" into the bag unless it holds one. A class made is noted in
    // MadeRecord.
    Ptr Instance(Properties &props);
    using ObjectManager<std::string, GameObject>::Instance;

    // The nearest first contact ahead of the start (a start inside an object
    // counts); equal contacts go to the smaller name hash.
    bool GetFirstObjectTouchingLine(GetFirstObjectTouchingLineInfo &info) const;
    // Appends every contact ahead of the start, in table order.
    bool GetObjectsTouchingLine(GetObjectsTouchingLineInfo &info) const;
    // Appends every object the sphere touches, in table order.
    bool GetObjectsTouchingSphere(GetObjectsTouchingSphereInfo &info) const;

private:
    GameInterface *host = nullptr;
    // Calls hit(object, collision, t, t2) for each object the line touches
    // ahead of its start, in table order, with the table locked.
    template <class Hit>
    void WalkLineContacts(const Vector3 &start, const Vector3 &direction, Hit hit) const;

    // Sets the table's lock for one walk.
    class WalkLock {
    public:
        explicit WalkLock(const ObjectMap &objects);
        ~WalkLock();

    private:
        ObjectMap &mObjects;
        bool mWasLocked;
    };
};
