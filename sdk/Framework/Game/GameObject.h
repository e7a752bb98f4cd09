#pragma once
#include <boost/shared_ptr.hpp>
#include <string>

#include "Engine/Event.h"
#include "Engine/MessageClient.h"
#include "Engine/ModelController.h"
#include "Engine/ObjectManager.h"
#include "Engine/Properties.h"
#include "Engine/ScriptLedger.h"
#include "Engine/XAnimPlayer.h"
#include "Game/ObjectTransform.h"
#include "Math/Vector3.h"

class GameInterface;
class GameObjectManager;
class Material;
class Model;
class SeekMover;

// What a line test reports about one contact.
struct CollisionInfo {
    CollisionInfo() : headHit(false) {}
    // Set by an object whose head the line touches.
    bool headHit;
    // start + t x direction; filled by the object manager's queries.
    Vector3 point;
};

// Base of every world object: identity, transform, the bag it was built
// from, messages, events, tick and draw switches, a scripted transform
// animation and one frame tick per unpaused game tick ("FrameTick" of the
// game module). Objects built later tick earlier.
class GameObject : public MessageClient<Properties>, public EventHost<Properties>, public EventClient<Properties> {
public:
    typedef ObjectManager<std::string, GameObject> Manager;

    explicit GameObject(Properties &props);
    // Raises "Destruct" unless the game is tearing a level down.
    ~GameObject() override;

    virtual void OnDraw() {}
    virtual void OnDrawUI() {}
    virtual void OnDrawDebug() {}
    // The class's own logic for one game tick.
    virtual void OnFrameTick() = 0;
    virtual void OnTickDisabled() {}
    virtual void OnTickEnabled() {}
    // The model controller's model; empty without one.
    virtual boost::shared_ptr<Model> GetModel();
    // The model's current material; empty without a model. The draw pass
    // draws blended materials last.
    virtual boost::shared_ptr<Material> GetMaterial();
    virtual bool IsMonster() const { return false; }
    virtual bool HasHealth() const { return false; }
    virtual int GetHealth() const { return 0; }
    virtual void PlayHitEffect(const Vector3 &point, bool headHit) {}
    // Whether start + s x dir touches the object; on true t and t2 are the
    // first and second contact. The base touches nothing.
    virtual bool IsTouchingLine(CollisionInfo &info, const Vector3 &start, const Vector3 &dir, float &t,
                                float &t2) const {
        return false;
    }
    virtual bool IsTouchingSphere(const Vector3 &centre, float radius, Vector3 &point) const { return false; }
    virtual SeekMover *GetSeekMover() { return nullptr; }

    void EnableDraw();
    void DisableDraw();
    void EnableTick();
    void DisableTick();

    // Starts an animation of the current level; nothing changes without a
    // level or for an unknown name.
    void PlayXanim(const std::string &name, bool loop, float speed, bool relative);
    // Drops the transform animation without an event; the transform stays.
    void StopXanim() { xanimPlayer = XAnimPlayer(); }
    bool IsXanimValid() const { return xanimPlayer.IsValid(); }
    void TickXanim();

    void EVFrameTick(Properties &payload);

    // Silences the object (no events, no messages) and removes it from its
    // manager; it lives on while anyone holds it.
    void ReleaseFromManager();

    // The game module the object was built for, also once released, while
    // that module still runs; null otherwise.
    GameInterface *Game() const;
    // The store that holds the object; null once released or when it was
    // never stored in a game's store.
    GameObjectManager *World() const;
    // The object as its store holds it; empty once released or while a
    // namesake holds its name.
    boost::shared_ptr<GameObject> StoredSelf() const;

    void MSG_EnableDraw(Properties &payload) { EnableDraw(); }
    void MSG_DisableDraw(Properties &payload) { DisableDraw(); }
    void MSG_EnableTick(Properties &payload) { EnableTick(); }
    void MSG_DisableTick(Properties &payload) { DisableTick(); }
    void MSG_PlayXAnim(Properties &payload);
    void MSG_WarpToObject(Properties &payload);

    bool tickEnabled;
    bool drawEnabled;
    bool useBossMeter;
    bool bossMeterSent;
    XAnimPlayer xanimPlayer;
    // The manager that stores the object; null once released.
    Manager *manager;
    ModelController modelController;
    ObjectTransform transform;
    Vector3 eyeOffset;
    // The whole construction bag, for subclasses to read later.
    Properties properties;
    // Fixed once built.
    std::string name;
    std::string className;
    // What the object counts in the ledger of what the game holds for the
    // scripts: itself and its bag, and what a kind holds beyond that (an
    // emitter's particles).
    ScriptLedger::Share ledgerShare;

private:
    // The stored pair of our name in store, if it holds us there; null otherwise.
    const boost::shared_ptr<GameObject> *StoredIn(const Manager &store) const;

    // Named by the manager that built the object; null when built outside one.
    GameInterface *game = nullptr;
    // The key of name, taken once: the name is fixed for the object's life
    // and every tick looks the object up by it.
    unsigned long long nameKey = 0;
    // Where StoredIn last found our key: a guess, checked before use.
    mutable size_t storedAt = 0;
};
