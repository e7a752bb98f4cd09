#pragma once
#include <gtest/gtest.h>

#include <boost/pointer_cast.hpp>
#include <boost/shared_ptr.hpp>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Engine/ApplicationModule.h"
#include "Engine/FactoryCreators.h"
#include "Engine/Material.h"
#include "Engine/Model.h"
#include "Engine/SystemEvents.h"
#include "Engine/UIElement.h"
#include "Game/GameObject.h"
#include "System/SystemModuleSound.h"
#include "code/game/hooks/GameStateHooks.h"
#include "code/game/save/CountedStats.h"
#include "code/game/hooks/ShotHooks.h"
#include "code/game/level/TolvaneClient.h"
#include "code/game/objects/WorldObjects.h"
#include "code/game/player/Player.h"
#include "code/game/player/PlayerObjects.h"
#include "code/game/player/Weapon.h"
#include "code/game/save/StatsTracker.h"
#include "code/game/script/TolvaneGameScript.h"
#include "kit/DebugCapture.h"
#include "kit/GameDouble.h"
#include "kit/GfxKit.h"
#include "kit/SilentSound.h"

namespace playertest {

typedef std::vector<std::string> Lines;

// A model that knows some animation names and notes the colour its
// material carries at every draw.
class TestModel : public Model {
public:
    explicit TestModel(Properties &props) : Model(props) {}
    bool HasAnimation(const std::string &animName) override { return animations.count(animName) != 0; }
    void Draw() override {
        boost::shared_ptr<Material> material = GetMaterial();
        if (material) drawnColors.push_back(Vector4(material->color[0], material->color[1], material->color[2], material->color[3]));
        ++draws;
    }
    std::set<std::string> animations;
    std::vector<Vector4> drawnColors;
    int draws = 0;
};

// A started sound that plays until told to stop.
class HeldSound : public SoundInstance {
public:
    HeldSound(std::shared_ptr<Lines> log, const std::string &name) : log(log), name(name) {}
    void Stop(bool) override {
        stopped = true;
        log->push_back("stop " + name);
    }
    bool IsFinished() const override { return stopped; }
    void Pause() override {}
    void Unpause() override {}
    std::shared_ptr<Lines> log;
    std::string name;
    bool stopped = false;
};

// Notes every sound started and where the listener was put.
class RecordingSound : public testkit::SilentSound {
public:
    void PlaySound(const char *soundName) override { log->push_back(soundName); }
    // Sounds at a place go to their own list.
    void PlaySound(const char *soundName, const Vector3 &at) override { placed.push_back({soundName, at}); }
    using testkit::SilentSound::PlaySound;
    boost::shared_ptr<SoundInstance> PlaySoundEx(const char *soundName) override {
        log->push_back(std::string("held ") + soundName);
        return boost::shared_ptr<SoundInstance>(new HeldSound(log, soundName));
    }
    void SetListenerPos(const Vector3 &position, const Vector3 &, const Vector3 &) override {
        listener = position;
        ++listenerMoves;
    }
    int Count(const std::string &soundName) const {
        int n = 0;
        for (const std::string &line : *log) n += line == soundName;
        return n;
    }
    std::shared_ptr<Lines> log = std::make_shared<Lines>();
    std::vector<std::pair<std::string, Vector3> > placed;
    Vector3 listener;
    int listenerMoves = 0;
};

// One emitter thrown along a shot.
struct ThrownEffect {
    std::string name;
    Vector3 position;
    Vector3 velocity;
};

// The game module as the player sees it: its events, the client with the
// rail camera, the level's script state, the challenge and loading flags,
// and the shots' traces (answered by onTrace), thrown effects and statistics.
// Something a shot reaches: notes every hit effect (whether on the head) and
// every "TakeDamage", its damage and pain multiplier (-1 where the payload
// has none); onDamage runs after each.
class HitTarget : public GameObject {
public:
    explicit HitTarget(Properties &props) : GameObject(props) {
        HandleMessage("TakeDamage", fastdelegate::MakeDelegate(this, &HitTarget::MSG_TakeDamage));
    }
    void OnFrameTick() override {}
    bool IsMonster() const override { return monster; }
    bool HasHealth() const override { return health; }
    void PlayHitEffect(const Vector3 &, bool head) override { effects.push_back(head); }
    void MSG_TakeDamage(Properties &payload) {
        float value = -1.0f;
        payload.Get<float>("damage", value);
        damage.push_back(value);
        value = -1.0f;
        payload.Get<float>("painMultiplier", value);
        pain.push_back(value);
        if (onDamage) onDamage();
    }
    bool monster = true;
    bool health = true;
    std::vector<bool> effects;
    std::vector<float> damage;
    std::vector<float> pain;
    std::function<void()> onDamage;
};

class PlayerGame : public testkit::GameDouble, public GameStateHooks, public ShotHooks, public CountedStats {
public:
    PlayerGame() {
        AddEvent("DrawUIElements");
        AddEvent("DrawReticle");
        AddEvent("HealthAmmoCheat");
        AddEvent("EnterLevel");
        AddEvent("DrawMuzzleFlash");
    }
    bool DoTraceLineFromScreenPoint(const Vector2 &point, GameObjectManager::GetFirstObjectTouchingLineInfo &info,
                                    Vector3 *direction) override {
        // The player's look under its reticle, each tick, asks for no
        // direction: it is answered apart, so the shots' traces stay theirs.
        if (!direction) {
            reticleTraces.push_back(point);
            return onReticleTrace && onReticleTrace(point, info);
        }
        traces.push_back(point);
        if (direction) *direction = traceDirection;
        return onTrace && onTrace(point, info);
    }
    boost::shared_ptr<GameObject> SpawnParticleEmitterWithVelocity(const std::string &name, const Vector3 &position,
                                                                   const Vector3 &velocity) override {
        thrown.push_back(ThrownEffect{name, position, velocity});
        return boost::shared_ptr<GameObject>();
    }
    void AddSecretToLevelTotal() override { ++stats.secretsTotal; }
    void OnLock() override {}
    void OnUnlock() override {}
    bool IsPaused() const override { return paused; }
    bool IsLetterBoxed() const override { return letterBoxed; }
    std::string GetLevelName() const override { return "level1"; }
    bool IsChallengeActive() const override { return challenge; }
    bool IsLevelLoading() const override { return loading; }

    bool letterBoxed = false;
    bool challenge = false;
    bool loading = false;
    std::vector<Vector2> traces;
    Vector3 traceDirection{0.0f, 0.0f, 1.0f};
    std::function<bool(const Vector2 &, GameObjectManager::GetFirstObjectTouchingLineInfo &)> onTrace;
    std::vector<Vector2> reticleTraces;
    std::function<bool(const Vector2 &, GameObjectManager::GetFirstObjectTouchingLineInfo &)> onReticleTrace;
    std::vector<ThrownEffect> thrown;
};

// A live module (GL, resources, the widget bus), the game with a client and
// a level script that defines the player's globals, and recorded sound.
class PlayerTest : public testkit::ModuleGfxFixture {
protected:
    void SetUp() override {
        ModuleGfxFixture::SetUp();
        capture.reset(new testkit::DebugCapture);
        savedSound = gSound;
        sound.reset(new RecordingSound);
        gSound = sound;
        module->resources.models.factory.Register("TestModel", &NewModel<TestModel>);
        script.reset(new TolvaneGameScript);
        script->SetGlobal("MaxAmmoShells", 50.0f);
        script->SetGlobal("MaxAmmoBullets", 200.0f);
        script->SetGlobal("DamageMultiplierCadet", 0.5f);
        script->SetGlobal("DamageMultiplierTrooper", 1.0f);
        script->SetGlobal("DamageMultiplierVeteran", 1.5f);
        script->SetGlobal("DamageMultiplierElite", 2.0f);
        game.reset(new PlayerGame);
        RegisterWorldObjects(game->objects.factory);
        RegisterPlayerObjects(game->objects.factory);
        client.reset(new TolvaneClient(0, game.get()));
        game->client = client.get();
        game->script = script.get();
    }
    void TearDown() override {
        game.reset();
        client.reset();
        script.reset();
        gSound = savedSound;
        capture.reset();
        ModuleGfxFixture::TearDown();
    }

    boost::shared_ptr<Player> SpawnPlayer(Properties props = Properties()) {
        props.Set("classname", "Player");
        props.Set("name", "player1");
        boost::shared_ptr<Player> player = boost::dynamic_pointer_cast<Player>(game->objects.Instance(props));
        game->player = player;
        return player;
    }

    // The bag "GiveWeapon" carries: a weapon's table with the player's keys.
    static Properties WeaponBag(const std::string &weaponName) {
        Properties p;
        p.Set("classname", "Weapon");
        p.Set("name", weaponName);
        return p;
    }

    boost::shared_ptr<Weapon> Give(Player &player, Properties bag) {
        player.RecvMessage("GiveWeapon", bag);
        std::string weaponName;
        bag.Get<std::string>("name", weaponName);
        return boost::dynamic_pointer_cast<Weapon>(game->objects.Get(weaponName));
    }

    boost::shared_ptr<UIElement> MakeWidget(const std::string &widgetName) {
        Properties p;
        p.Set("classname", "UIElement");
        p.Set("name", widgetName);
        boost::shared_ptr<UIElement> widget;
        module->resources.CreateResource(widget, p);
        return widget;
    }

    boost::shared_ptr<TestModel> MakeModel(const std::string &modelName) {
        Properties p;
        p.Set("classname", "TestModel");
        p.Set("name", modelName);
        boost::shared_ptr<Model> model;
        module->resources.CreateResource(model, p);
        return boost::dynamic_pointer_cast<TestModel>(model);
    }

    void SendGameEvent(const char *event, Properties &payload) {
        boost::shared_ptr<Event<Properties> > found;
        ASSERT_TRUE(game->GetEvent(event, found)) << event;
        found->Send(payload);
    }
    void SendSystemEvent(const char *event) {
        boost::shared_ptr<Event<SystemEventData> > found;
        ASSERT_TRUE(gSystemEvents->GetEvent(event, found)) << event;
        SystemEventData data;
        found->Send(data);
    }

    TolvaneCamera &Camera() { return client->GetRailCamera(); }
    Lines &Sounds() { return *sound->log; }
    // Every printed line, whichever channel.
    std::string Printed() { return capture->All(); }

    std::unique_ptr<testkit::DebugCapture> capture;
    boost::shared_ptr<SystemModuleSound> savedSound;
    boost::shared_ptr<RecordingSound> sound;
    std::unique_ptr<TolvaneGameScript> script;
    std::unique_ptr<PlayerGame> game;
    std::unique_ptr<TolvaneClient> client;
};

// A player spawned while the level loads: the weapons he takes up come up at
// once, Ready, without a raise.
class LoadedPlayerTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        game->loading = true;
        player = SpawnPlayer();
    }
    void TearDown() override {
        player.reset();
        PlayerTest::TearDown();
    }

    // Presses and releases fire; the shot goes off on the next tick.
    void Shoot() {
        SendSystemEvent("FireWeaponStart");
        SendSystemEvent("FireWeaponEnd");
        game->Tick();
    }

    boost::shared_ptr<Player> player;
};

}  // namespace playertest
