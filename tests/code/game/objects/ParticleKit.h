/*
 * Shared ground for the particle tests: captured diagnostics, a game double with an optional
 * camera, a plain object for parents and players, and a fixture that turns Lua text into
 * definitions and live emitters. Text goes through Eval to a Lua value, through Bag to properties,
 * and from there either to Parse for a definition or to Spawn for an object made by the game's
 * factory. The fixture opens the script state before each test and closes it after the objects are
 * gone.
 */
#pragma once
#include <gtest/gtest.h>

#include <lua.hpp>
#include <luabind/luabind.hpp>
#include <boost/shared_ptr.hpp>
#include <string>

#include "Engine/Camera.h"
#include "Game/GameObject.h"
#include "Game/ScriptUtil.h"
#include "Util/Log.h"
#include "code/game/objects/ParticleEmitter.h"
#include "kit/DebugCapture.h"
#include "kit/GameDouble.h"

namespace particletest {

// Every diagnostic line, whether it went through the platform module or the
// program's log.
class Lines : public LogSink {
public:
    // Takes over as the log sink for its lifetime and puts the previous one back, so captures must
    // end in the reverse of the order they began.
    Lines() : mPrevious(SetLogSink(this)) {}
    ~Lines() override { SetLogSink(mPrevious); }
    void Write(LogChannel channel, const char *text) override {
        if (channel == kLogError) mErrors += text;
        else if (channel == kLogPrint) mPrints += text;
    }
    // Platform lines come first and log lines second, whatever order they were written in. Tests
    // comparing the whole text should not rely on order across the two.
    std::string Errors() const { return std::string(debug.Errors()) + mErrors; }
    std::string Prints() const { return std::string(debug.Prints()) + mPrints; }
    std::string All() const { return Errors() + Prints(); }
    static int Count(const std::string &text, const std::string &line) {
        int n = 0;
        // Searching on from one character past each match also counts overlapping ones.
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
        return n;
    }
    void Clear() {
        debug.Clear();
        mErrors.clear();
        mPrints.clear();
    }

private:
    testkit::DebugCapture debug;
    LogSink *mPrevious;
    std::string mErrors;
    std::string mPrints;
};

// The game double with a view camera.
class ParticleGame : public testkit::GameDouble {
public:
    // Without a camera by default, so quads lie in the world's x-y plane until a test sets
    // withCamera.
    const Camera *GetViewCamera() const override { return withCamera ? &camera : nullptr; }
    Camera camera;
    bool withCamera = false;
};

// A plain world object to hang emitters on, or to stand in for the player.
class Holder : public GameObject {
public:
    explicit Holder(Properties &p) : GameObject(p) {}
    void OnFrameTick() override {}
    static boost::shared_ptr<GameObject> Create(Properties &p) { return boost::shared_ptr<GameObject>(new Holder(p)); }
};

inline boost::shared_ptr<GameObject> NewEmitter(Properties &p) {
    return boost::shared_ptr<GameObject>(new ParticleEmitter(p));
}

// A script state, the game double with the emitter and holder classes, and
// ways to turn Lua text into bags and emitters.
class ParticleTest : public ::testing::Test {
protected:
    void SetUp() override {
        L = luaL_newstate();
        luaL_openlibs(L);
        luabind::open(L);
        game.objects.factory.Register("ParticleEmitter", &NewEmitter);
        game.objects.factory.Register("Holder", &Holder::Create);
    }
    void TearDown() override {
        // Objects go before the script state closes, because the game double itself is not
        // destroyed until after TearDown.
        game.objects.objects.Clear();
        lua_close(L);
    }

    // Each call overwrites the same global. Text that does not run is reported as a failure with
    // the expression, and the test carries on.
    luabind::object Eval(const std::string &expression) {
        EXPECT_EQ(luaL_dostring(L, ("value = " + expression).c_str()), 0) << expression;
        return luabind::globals(L)["value"];
    }
    Properties Bag(const std::string &table) {
        Properties bag;
        ScriptUtil::PropertiesFromTable(bag, Eval(table));
        return bag;
    }
    ParticleEmitterDefinition Parse(const std::string &table) {
        Properties bag = Bag(table);
        ParticleEmitterDefinition def;
        def.Preparse(bag);
        return def;
    }

    // The bag is taken by value, so the caller's stays unchanged. Class and name are set last and
    // override any in the table.
    boost::shared_ptr<GameObject> Spawn(const std::string &classname, const std::string &name, Properties p) {
        p.Set("classname", classname);
        p.Set("name", name);
        return game.objects.Instance(p);
    }
    // An emitter from a table of definition keys (and "tx".., "parent").
    boost::shared_ptr<ParticleEmitter> Emitter(const std::string &table, const std::string &name = "fx") {
        // Empty if the object could not be made or is of another class, so tests check the result
        // before using it.
        return boost::dynamic_pointer_cast<ParticleEmitter>(Spawn("ParticleEmitter", name, Bag(table)));
    }
    boost::shared_ptr<GameObject> Object(const std::string &name, Vector3 at = Vector3()) {
        Properties p;
        p.Set<float>("tx", at.x);
        p.Set<float>("ty", at.y);
        p.Set<float>("tz", at.z);
        return Spawn("Holder", name, p);
    }
    // Asks the manager, so it turns false on release even while a test still holds a pointer.
    bool Alive(const std::string &name) const { return bool(game.objects.Get(name)); }

    // Declared before the game so that it is destroyed after it and still captures what the game's
    // teardown logs.
    Lines lines;
    ParticleGame game;
    lua_State *L = nullptr;
};

}  // namespace particletest
