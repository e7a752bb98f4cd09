#pragma once
#include <gtest/gtest.h>

#include <lua.hpp>
#include <luabind/luabind.hpp>

#include <boost/shared_ptr.hpp>
#include <map>
#include <string>
#include <vector>

#include "Engine/Application.h"
#include "Engine/ApplicationModule.h"
#include "Engine/Camera.h"
#include "Engine/Model.h"
#include "Engine/ResourceManager.h"
#include "Game/GameObject.h"
#include "Game/GameObjectManager.h"
#include "Game/ScriptUtil.h"
#include "code/game/level/TolvaneClient.h"
#include "code/game/objects/WorldObjects.h"
#include "kit/DebugCapture.h"
#include "kit/GameDouble.h"

class TolvaneScene;

// Shared by the visibility manager, breakable and ambient model tests: a game
// double with a view camera, a level fog end, a secrets count and recorded
// effect spawns; a script state to build tables in; an active module whose
// model store the objects look their models up in.
namespace vistest {

struct Effect {
    std::string name;
    Vector3 at;
};

class VisGame : public testkit::GameDouble {
public:
    const Camera *GetViewCamera() const override { return withCamera ? &camera : nullptr; }
    boost::shared_ptr<GameObject> SpawnParticleEmitter(const std::string &definition, const Vector3 &at) override {
        effects.push_back(Effect{definition, at});
        return boost::shared_ptr<GameObject>();
    }
    void AddSecretToLevelTotal() override { ++secretsTotal; }
    bool IsLevelOver() const override { return levelOver; }
    bool GetLevelFogEnd(float &distance) const override {
        if (!hasLevel) return false;
        distance = fogEnd;
        return true;
    }

    void PlaceCamera(const Vector3 &at) { camera.Translate(at - camera.PositionNoOffset()); }

    Camera camera;
    bool withCamera = true;
    std::vector<Effect> effects;
    int secretsTotal = 0;
    bool levelOver = false;
    bool hasLevel = true;
    float fogEnd = 768.0f;
};

// A model with named animations of fixed frame counts and nothing to draw.
class FakeModel : public Model {
public:
    FakeModel(Properties &props, const std::map<std::string, unsigned> &frameCounts)
        : Model(props), frames(frameCounts) {}
    bool SetAnimation(const std::string &name) override {
        if (!frames.count(name)) return false;
        current = name;
        return true;
    }
    bool HasAnimation(const std::string &name) override { return frames.count(name) != 0; }
    unsigned int GetAnimationCount() override { return unsigned(frames.size()); }
    unsigned int GetFrameCount() override { return current.empty() ? 0u : frames[current]; }

    std::map<std::string, unsigned> frames;
    std::string current;
};

// Something with health, like a monster: a body sphere of radius 16 around
// its position; records every "TakeDamage" and hit effect.
class Victim : public GameObject {
public:
    explicit Victim(Properties &props) : GameObject(props) {
        HandleMessage("TakeDamage", fastdelegate::MakeDelegate(this, &Victim::MSG_TakeDamage));
    }
    static boost::shared_ptr<GameObject> Create(Properties &p) { return boost::shared_ptr<GameObject>(new Victim(p)); }
    void OnFrameTick() override {}
    bool HasHealth() const override { return true; }
    bool IsTouchingSphere(const Vector3 &centre, float r, Vector3 &point) const override {
        const float reach = r + 16.0f;
        if (!(transform.position.DistanceSquaredFrom(centre) <= reach * reach)) return false;
        point = transform.position;
        return true;
    }
    void PlayHitEffect(const Vector3 &point, bool headShot) override { ++hitEffects; }
    void MSG_TakeDamage(Properties &payload) {
        damage.push_back(payload);
    }
    std::vector<Properties> damage;
    int hitEffects = 0;
};

// Health none, but a sphere test that answers yes, like the player's
// neighbourhood would if it had one.
class Bystander : public Victim {
public:
    explicit Bystander(Properties &props) : Victim(props) {}
    static boost::shared_ptr<GameObject> Create(Properties &p) {
        return boost::shared_ptr<GameObject>(new Bystander(p));
    }
    bool HasHealth() const override { return false; }
};

// Puts an application with an active module in place for the test's life.
class ActiveModule {
public:
    ActiveModule() : saved(gApplication) {
        gApplication.reset(new Application);
        module = new ApplicationModule;
        gApplication->SetActiveModule(module);
    }
    ~ActiveModule() { gApplication = saved; }
    ResourceManager &Resources() { return module->GetResourceManager(); }

    boost::shared_ptr<Application> saved;
    ApplicationModule *module;
};

class ScriptState {
public:
    ScriptState() : L(luaL_newstate()) {
        luaL_openlibs(L);
        luabind::open(L);
    }
    ~ScriptState() {
        Properties::DropScriptValues(L);
        lua_close(L);
    }
    lua_State *L;
};

class VisTest : public ::testing::Test {
protected:
    VisTest() {
        RegisterWorldObjects(game.objects.factory);
        game.objects.factory.Register("Victim", &Victim::Create);
        game.objects.factory.Register("Bystander", &Bystander::Create);
    }

    // The value of a Lua expression.
    luabind::object Eval(const std::string &expression) {
        EXPECT_EQ(luaL_dostring(lua.L, ("value = " + expression).c_str()), 0) << expression;
        return luabind::globals(lua.L)["value"];
    }
    // A bag of a Lua table's string keys, as a level script hands it over.
    Properties Table(const std::string &table) {
        Properties bag;
        ScriptUtil::PropertiesFromTable(bag, Eval(table));
        return bag;
    }

    boost::shared_ptr<GameObject> Spawn(const std::string &className, const std::string &name,
                                        Properties props = Properties()) {
        props.Set("classname", className);
        props.Set("name", name);
        return game.objects.Instance(props);
    }
    template <class T>
    boost::shared_ptr<T> SpawnAs(const std::string &className, const std::string &name,
                                 Properties props = Properties()) {
        return boost::dynamic_pointer_cast<T>(Spawn(className, name, props));
    }
    boost::shared_ptr<GameObject> Marker(const std::string &name, const Vector3 &at = Vector3()) {
        return Spawn("Dummy", name, At(at));
    }
    static Properties At(const Vector3 &at, Properties props = Properties()) {
        props.Set<float>("tx", at.x);
        props.Set<float>("ty", at.y);
        props.Set<float>("tz", at.z);
        return props;
    }

    // A model of the module's store with these animations.
    boost::shared_ptr<FakeModel> CacheModel(const std::string &name, const std::map<std::string, unsigned> &frames) {
        Properties none;
        boost::shared_ptr<FakeModel> model(new FakeModel(none, frames));
        model->name = name;
        boost::shared_ptr<Model> stored = model;
        app.Resources().models.objects.Set(name, stored);
        return model;
    }

    bool Alive(const std::string &name) const { return bool(game.objects.Get(name)); }
    static int Count(const std::string &text, const std::string &line) {
        int n = 0;
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
        return n;
    }

    testkit::DebugCapture lines;
    ActiveModule app;
    ScriptState lua;
    VisGame game;
};

}  // namespace vistest
