#pragma once
#include <vector>

#include "Engine/Event.h"
#include "Game/GameObject.h"

namespace monstertest {

// The player, recording each hit's payload whole.
class HitRecorder : public GameObject {
public:
    explicit HitRecorder(Properties &props) : GameObject(props) {
        AddEvent("Died");
        HandleMessage("TakeDamage", fastdelegate::MakeDelegate(this, &HitRecorder::MSG_TakeDamage));
    }
    static boost::shared_ptr<GameObject> Create(Properties &p) {
        return boost::shared_ptr<GameObject>(new HitRecorder(p));
    }
    void OnFrameTick() override {}
    void MSG_TakeDamage(Properties &payload) { hits.push_back(payload); }
    // The damage of each hit, and whether it asked for the light kick.
    static float DamageOf(const Properties &hit) {
        float damage = -1.0f;
        hit.Get<float>("damage", damage);
        return damage;
    }
    static bool KicksLight(const Properties &hit) {
        bool kick = false;
        return hit.Get<bool>("kicklight", kick) && kick;
    }
    std::vector<Properties> hits;
};

// Counts one event of a host.
struct EventCounter : EventClient<Properties> {
    EventCounter(EventHost<Properties> *host, const char *event) {
        Subscribe(host, event, fastdelegate::MakeDelegate(this, &EventCounter::On));
    }
    void On(Properties &) { ++count; }
    int count = 0;
};

}  // namespace monstertest
