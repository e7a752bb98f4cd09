/*
 * Builds the ground the demon tests run on: a game with a client, a cached model, a player and
 * helpers that spawn demons. The player's message handlers and the event listeners append to one
 * log, so tests can check the order of messages against deaths. Set-up must come before any spawn,
 * since the model and the handlers are put in place there. Tear-down releases the game's objects
 * while the log still exists.
 */
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../MonsterKit.h"
#include "code/game/level/TolvaneClient.h"
#include "code/game/monsters/demons/BossZodev.h"
#include "code/game/monsters/demons/Zodev.h"

namespace demontest {

using namespace monstertest;

// What reached whom, in order: the player's messages and the demon's events.
struct Note {
    std::string what;
    // Stays 0 for anything but TakeDamage, and for a TakeDamage whose payload has no damage.
    float damage;
    // The game clock for the player's messages. Events leave it at 0, so only their place in the
    // log tells when they came.
    double ms;
};

// The monster test game with a rail camera for the footsteps' earthquake, a
// "zodev" model with every animation the demons play, and one log of the
// player's messages and the deaths' events.
class DemonTest : public MonsterTest {
protected:
    void SetUp() override {
        MonsterTest::SetUp();
        // The swings and pains come from rand(): the same draws every run.
        srand(41);
        CacheModel("zodev", {{"run", 12},  {"melee1", 8}, {"melee2", 10}, {"roar", 6},   {"sight", 6},
                             {"rise", 4},  {"pain1", 3},  {"pain2", 3},   {"pain3", 3},  {"death", 6},
                             {"backup", 4}, {"leap", 8},  {"idle", 4},    {"wave", 5}});
        client.reset(new TolvaneClient(0, &game));
        // The game gets a plain pointer; the fixture keeps ownership, so TearDown must clear it
        // before the client is destroyed.
        game.client = client.get();
        game.AddEvent("MonsterDied");
        Subscribe(&game, "MonsterDied", "MonsterDied");
        player->HandleMessage("TakeDamage", fastdelegate::MakeDelegate(this, &DemonTest::OnTakeDamage));
        player->HandleMessage("ShowDodge", fastdelegate::MakeDelegate(this, &DemonTest::OnShowDodge));
        player->HandleMessage("HideDodge", fastdelegate::MakeDelegate(this, &DemonTest::OnHideDodge));
    }
    // The demons go while the log still takes the dodge offers they withdraw.
    void TearDown() override {
        listeners.clear();
        GameObjectManager::ObjectMap::Sequence doomed;
        // Swapping first empties the manager's own list, so a destructor that looks there doesn't
        // meet a container halfway through being cleared.
        doomed.swap(game.objects.objects.pairs);
        doomed.clear();
        game.client = nullptr;
    }

    template <class T>
    boost::shared_ptr<T> MakeDemon(const char *className, const std::string &name, const std::string &keys,
                                   const Vector3 &at) {
        Properties p = At(at, Table(keys));
        std::string model;
        // The default applies only when the keys name no model.
        if (!p.Get<std::string>("modelname", model)) p.Set("modelname", "zodev");
        boost::shared_ptr<T> demon = SpawnAs<T>(className, name, p);
        // Subscribed after the spawn, so a "Dying" raised during it isn't logged.
        if (demon) Subscribe(demon.get(), "Dying", "Dying");
        return demon;
    }
    boost::shared_ptr<Zodev> MakeZodev(const std::string &name, const std::string &keys = "{}",
                                       const Vector3 &at = Vector3(0.0f, 0.0f, 10.0f)) {
        return MakeDemon<Zodev>("Zodev", name, keys, at);
    }
    boost::shared_ptr<BossZodev> MakeBoss(const std::string &name, const std::string &keys = "{}",
                                          const Vector3 &at = Vector3(0.0f, 0.0f, 10.0f)) {
        return MakeDemon<BossZodev>("BossZodev", name, keys, at);
    }

    int Notes(const std::string &what) const {
        int n = 0;
        // The comparison adds 1 or 0: TakeDamage, Dying, TakeDamage gives 2 for "TakeDamage".
        for (const Note &note : log) n += note.what == what;
        return n;
    }
    std::vector<std::string> Sequence() const {
        std::vector<std::string> out;
        for (const Note &note : log) out.push_back(note.what);
        return out;
    }

    void OnTakeDamage(Properties &payload) {
        float damage = 0.0f;
        payload.Get<float>("damage", damage);
        log.push_back(Note{"TakeDamage", damage, game.clockMs});
        // Kept in the player's list too, for checks that need amounts without the log.
        player->hits.push_back(damage);
    }
    void OnShowDodge(Properties &) { log.push_back(Note{"ShowDodge", 0.0f, game.clockMs}); }
    void OnHideDodge(Properties &) { log.push_back(Note{"HideDodge", 0.0f, game.clockMs}); }

    struct Listener : EventClient<Properties> {
        Listener(std::vector<Note> &into, const char *what) : log(into), what(what) {}
        void On(Properties &) { log.push_back(Note{what, 0.0f, 0.0}); }
        std::vector<Note> &log;
        std::string what;
    };
    void Subscribe(EventHost<Properties> *host, const char *event, const char *what) {
        // Allocated singly because the delegate holds the listener's address, which must survive
        // the vector growing.
        listeners.emplace_back(new Listener(log, what));
        listeners.back()->Subscribe(host, event, fastdelegate::MakeDelegate(listeners.back().get(), &Listener::On));
    }

    std::unique_ptr<TolvaneClient> client;
    std::vector<Note> log;
    // Declared after the log their references point to, so they are destroyed before it.
    std::vector<std::unique_ptr<Listener> > listeners;
};

}  // namespace demontest
