#pragma once
#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>
#include <functional>
#include <string>

#include "kit/LogCapture.h"
#include "Game/GameObject.h"
#include "Game/GameObjectManager.h"
#include "Util/Log.h"
#include "code/game/objects/Dummy.h"
#include "code/game/objects/WorldObjects.h"
#include "kit/DebugCapture.h"
#include "kit/GameDouble.h"

namespace worldobjects {

using LogLines = testkit::LogCapture;

// A bag for Spawn: "classname" and "name"; more keys may be added after.
inline Properties Bag(const std::string &className, const std::string &name) {
    Properties p;
    p.Set("classname", className);
    p.Set("name", name);
    return p;
}

inline void SetPosition(Properties &p, const Vector3 &at) {
    p.Set<float>("tx", at.x);
    p.Set<float>("ty", at.y);
    p.Set<float>("tz", at.z);
}

// A game double with the world objects registered and its printed lines
// captured (ours through the log, the engine's through the platform).
class WorldObjectsTest : public ::testing::Test {
protected:
    WorldObjectsTest() { RegisterWorldObjects(game.objects.factory); }

    boost::shared_ptr<GameObject> Spawn(Properties props) { return game.objects.Instance(props); }
    template <class T>
    boost::shared_ptr<T> SpawnAs(Properties props) {
        return boost::dynamic_pointer_cast<T>(game.objects.Instance(props));
    }

    // The player is a marker here; only its position matters.
    boost::shared_ptr<Dummy> SpawnPlayer(const Vector3 &at) {
        Properties p = Bag("Dummy", "player1");
        SetPosition(p, at);
        boost::shared_ptr<Dummy> player = SpawnAs<Dummy>(p);
        game.player = player;
        return player;
    }

    bool Alive(const std::string &name) const { return bool(game.objects.Get(name)); }

    // Errors and warnings from both outputs; ours first.
    std::string Errors() const { return log.errors + capture.Errors(); }
    void ClearLines() {
        log.Clear();
        capture.Clear();
    }

    testkit::DebugCapture capture;
    LogLines log;
    testkit::GameDouble game;
};

// Counts deliveries of one event of one host and keeps the last payload.
class EventCounter : public EventClient<Properties> {
public:
    EventCounter(EventHost<Properties> *host, const char *event) {
        Subscribe(host, event, fastdelegate::MakeDelegate(this, &EventCounter::On));
    }
    void On(Properties &payload) {
        ++count;
        last = payload;
        if (onEvent) onEvent(payload);
    }
    int count = 0;
    Properties last;
    std::function<void(Properties &)> onEvent;
};

}  // namespace worldobjects
