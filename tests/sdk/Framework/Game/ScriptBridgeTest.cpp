/*
 * Drives the bridge between Lua and the game's objects: script tables become typed property bags,
 * and script messages reach objects through a handle that does not keep them alive. The fixture
 * opens a fresh Lua state for each test and turns script expressions into luabind values. These
 * are either copied straight into a bag or sent through a ScriptObject to a receiver that records
 * its payload. Log text is captured and compared word for word, so a changed warning breaks these
 * tests. Lua values stored in bags refer to the state, so they have to be dropped before it
 * closes.
 */
#include <gtest/gtest.h>

#include <lua.hpp>
#include <luabind/luabind.hpp>
#include <string>

#include "Game/ScriptObject.h"
#include "Game/ScriptUtil.h"
#include "ProbeObject.h"
#include "kit/DebugCapture.h"
#include "kit/GameDouble.h"

using namespace testkit;

namespace {

class ScriptBridgeTest : public ::testing::Test {
protected:
    // The order matters: the libraries give the scripts `print`, `io` and `coroutine`, and
    // luabind::open has to run on the state before any class is bound or any luabind value is made
    // from it.
    void SetUp() override {
        L = luaL_newstate();
        luaL_openlibs(L);
        luabind::open(L);
        game.objects.factory.Register("Probe", &ProbeObject::Create);
    }
    // Fixture members are destroyed after TearDown, so without the explicit clear the objects held
    // by `game` would release their luabind references into a state already closed. Values local
    // to a test body are gone by the time this runs.
    void TearDown() override {
        // Bags holding Lua values go before the state.
        game.objects.objects.Clear();
        lua_close(L);
    }
    // Assigns the expression to the global `value` and reads it back as a luabind object. The
    // object holds its own reference, so an earlier result survives the next call overwriting the
    // global. A bad expression is reported with EXPECT, since ASSERT cannot be used in a function
    // that returns a value; the call then returns whatever the global held before.
    luabind::object Eval(const std::string &expression) {
        EXPECT_EQ(luaL_dostring(L, ("value = " + expression).c_str()), 0);
        return luabind::globals(L)["value"];
    }

    GameDouble game;
    DebugCapture capture;
    lua_State *L = nullptr;
};

// Remembers the last payload it was sent under "Show".
class Receiver : public ProbeObject {
public:
    // The delegates hold a plain `this`, so they are valid just as long as the object they were
    // made for.
    explicit Receiver(Properties &p) : ProbeObject(p) {
        HandleMessage("Show", fastdelegate::MakeDelegate(this, &Receiver::MSG_Show));
        HandleMessage("Vanish", fastdelegate::MakeDelegate(this, &Receiver::MSG_Vanish));
    }
    void MSG_Show(Properties &payload) {
        // The copy is taken before "reply" is written, so `last` shows what the sender passed and
        // not the handler's own change. The empty-payload check in the message test depends on
        // this order.
        last = payload;
        ++shows;
        payload.Set("reply", "ignored");
    }
    void MSG_Vanish(Properties &) {
        ReleaseFromManager();
        // Still alive for the rest of the handler.
        name += " (released)";
    }
    static boost::shared_ptr<GameObject> Create(Properties &p) { return boost::shared_ptr<GameObject>(new Receiver(p)); }
    Properties last;
    int shows = 0;
};

// The game's object "r", a Receiver.
boost::shared_ptr<GameObject> MakeReceiver(GameDouble &game) {
    game.objects.factory.Register("Receiver", &Receiver::Create);
    Properties p = ProbeBag("r");
    p.Set("classname", "Receiver");
    return game.objects.Instance(p);
}

}  // namespace

TEST_F(ScriptBridgeTest, TableValuesArriveTyped) {
    Properties bag;
    // One table covers the conversions: the string is read back as std::string, the number as
    // float and the boolean as bool, while the nested table and the function stay Lua values and
    // are read as luabind::object.
    ScriptUtil::PropertiesFromTable(
        bag, Eval("{ classname = 'Fiend', tx = 10, use_boss_meter = true, objects = { 'a', 'b' }, f = print }"));
    std::string className;
    float tx = 0;
    int txAsInt = 0;
    bool boss = false;
    luabind::object objects, f;
    EXPECT_TRUE(bag.Get("classname", className));
    EXPECT_EQ(className, "Fiend");
    EXPECT_TRUE(bag.Get("tx", tx));
    EXPECT_EQ(tx, 10.0f);
    EXPECT_TRUE(bag.Get("use_boss_meter", boss));
    EXPECT_TRUE(boss);
    ASSERT_TRUE(bag.Get("objects", objects));
    EXPECT_TRUE(ScriptUtil::IsTable(objects));
    // Lua arrays count from 1, so index 2 is the second entry, 'b'.
    EXPECT_EQ(luabind::object_cast<std::string>(objects[2]), "b");
    ASSERT_TRUE(bag.Get("f", f));
    EXPECT_TRUE(ScriptUtil::IsFunction(f));
    EXPECT_EQ(capture.Prints(), "");
    EXPECT_EQ(capture.Errors(), "");
    // A number is a float, never an int.
    EXPECT_FALSE(bag.Get("tx", txAsInt));
    EXPECT_EQ(capture.Errors(), "WARNING: PROPERTY 'tx' failed to cast\n");
}

TEST_F(ScriptBridgeTest, NonStringKeysAreSkipped) {
    Properties bag;
    // The entries of a plain list have the number keys 1, 2 and 3. They are not turned into the
    // strings "1", "2" and "3"; each costs one log line and the bag stays empty.
    ScriptUtil::PropertiesFromTable(bag, Eval("{ 1, 2, 3 }"));
    EXPECT_TRUE(bag.Empty());
    EXPECT_EQ(capture.Prints(),
              "PropertiesFromTable: skipped non-string key\nPropertiesFromTable: skipped non-string key\n"
              "PropertiesFromTable: skipped non-string key\n");
    capture.Clear();
    // Of four entries just `name` has a string key, so the bag ends with one value and the log
    // with three lines. Those lines are identical, so comparing the total length is enough and
    // does not depend on the order in which Lua walks the table.
    ScriptUtil::PropertiesFromTable(bag, Eval("{ [true] = 1, [2.5] = 2, name = 'x', [{}] = 3 }"));
    EXPECT_EQ(bag.Size(), 1u);
    EXPECT_EQ(capture.Prints().size(), 3 * std::string("PropertiesFromTable: skipped non-string key\n").size());
}

TEST_F(ScriptBridgeTest, CopyOverwritesAndNilStoresNothing) {
    Properties bag;
    bag.Set<float>("hp", 1.0f);
    // The new value replaces the float under the same key, type included: "hp" now reads as a
    // string and the bag still has one entry.
    ScriptUtil::CopyToProperties(bag, "hp", Eval("'full'"));
    std::string hp;
    EXPECT_TRUE(bag.Get("hp", hp));
    EXPECT_EQ(hp, "full");
    // A Lua nil and a luabind object that was never given a value are different things, but
    // neither creates an entry.
    ScriptUtil::CopyToProperties(bag, "gone", Eval("nil"));
    ScriptUtil::CopyToProperties(bag, "none", luabind::object());
    EXPECT_EQ(bag.Size(), 1u);
    // A locked bag takes no new key from a script, so the size stays at 1.
    bag.locked = true;
    ScriptUtil::CopyToProperties(bag, "late", Eval("1"));
    EXPECT_EQ(bag.Size(), 1u);
}

TEST_F(ScriptBridgeTest, TypeTestsAndNames) {
    struct Case {
        const char *expression;
        const char *name;
    };
    const Case cases[] = {
        {"nil", "<nil>"},           {"false", "<boolean>"},           {"5", "<number>"},
        {"'5'", "<string>"},        {"{}", "<table>"},                {"print", "<function>"},
        {"io.stdout", "<user data>"}, {"coroutine.create(function() end)", "<thread>"},
    };
    for (const Case &c : cases) {
        luabind::object v = Eval(c.expression);
        EXPECT_STREQ(ScriptUtil::DescribeType(v), c.name) << c.expression;
    }
    // A default-constructed luabind object belongs to no Lua state. It gets a name of its own
    // instead of "<nil>", and the type tests below, IsNil included, answer false for it.
    EXPECT_STREQ(ScriptUtil::DescribeType(luabind::object()), "<NOT DEFINED>");
    EXPECT_TRUE(ScriptUtil::IsNil(Eval("nil")));
    EXPECT_TRUE(ScriptUtil::IsBoolean(Eval("true")));
    EXPECT_TRUE(ScriptUtil::IsNumber(Eval("1")));
    EXPECT_TRUE(ScriptUtil::IsString(Eval("'1'")));
    // Stricter than Lua's own lua_isstring, which also accepts numbers because they convert to
    // strings.
    EXPECT_FALSE(ScriptUtil::IsString(Eval("1")));
    EXPECT_TRUE(ScriptUtil::IsThread(Eval("coroutine.create(function() end)")));
    luabind::object none;
    EXPECT_FALSE(ScriptUtil::IsNil(none) || ScriptUtil::IsBoolean(none) || ScriptUtil::IsNumber(none) ||
                 ScriptUtil::IsString(none) || ScriptUtil::IsTable(none) || ScriptUtil::IsFunction(none) ||
                 ScriptUtil::IsThread(none));
}

TEST_F(ScriptBridgeTest, MessagesReachTheObjectWithTheTable) {
    // The factory hands back the base type. The cast gives null if some other class was built,
    // which the ASSERT catches before `r` is used.
    boost::shared_ptr<Receiver> r = boost::dynamic_pointer_cast<Receiver>(MakeReceiver(game));
    ASSERT_TRUE(r);
    ScriptObject handle(r);
    EXPECT_TRUE(handle.Exists());
    EXPECT_EQ(handle.GetName(), "r");

    handle.Message("Show", Eval("{ damage = 25, painMultiplier = 0.5 }"));
    EXPECT_EQ(r->shows, 1);
    float damage = 0;
    EXPECT_TRUE(r->last.Get("damage", damage));
    EXPECT_EQ(damage, 25.0f);

    // Leaving the argument out is valid and sends an empty payload, which replaces the one
    // recorded before.
    handle.Message("Show");
    EXPECT_EQ(r->shows, 2);
    EXPECT_TRUE(r->last.Empty());
    EXPECT_EQ(capture.Errors(), "");

    // An argument that is present but not a table stops the message before the handler, so `shows`
    // stays at 2. An explicit nil counts as such an argument and is not the same as leaving it
    // out.
    handle.Message("Show", Eval("5"));
    handle.Message("Show", Eval("nil"));
    EXPECT_EQ(r->shows, 2);
    EXPECT_EQ(capture.Errors(),
              "WARNING: ScriptObject::Message: script sent message 'Show' to object 'r' with non-table argument "
              "<number>\n"
              "WARNING: ScriptObject::Message: script sent message 'Show' to object 'r' with non-table argument "
              "<nil>\n");

    capture.Clear();
    // The handle does not know which messages exist. It passes the name on, and the object's own
    // message handling reports the unknown one.
    handle.Message("Dance");
    EXPECT_EQ(capture.Errors(), "ERROR: MessageClient::RecvMessage: Unknown message Dance\n ... From object r\n");
}

TEST_F(ScriptBridgeTest, AnExpiredHandleOnlyWarns) {
    boost::shared_ptr<GameObject> r = MakeReceiver(game);
    ScriptObject handle(r);
    // Released from inside its own handler: alive until the call returns.
    handle.Message("Vanish");
    EXPECT_EQ(r->name, "r (released)");
    // Drops the last strong reference. The handle does not count as one, so the object is
    // destroyed here.
    r.reset();
    EXPECT_FALSE(handle.Exists());
    // The handle answers with the name it took earlier: the object is gone, and its handler had
    // changed the name to "r (released)" before that.
    EXPECT_EQ(handle.GetName(), "r");
    capture.Clear();
    handle.Message("Show");
    handle.Message("Show", Eval("{}"));
    const std::string warning = "WARNING: ScriptObject::Message: script tried to send message 'Show' to expired object 'r'\n";
    EXPECT_EQ(capture.Errors(), warning + warning);

    capture.Clear();
    // The extra parentheses are needed: without them the line would declare a function named
    // `empty` instead of an object.
    ScriptObject empty((boost::shared_ptr<GameObject>()));
    EXPECT_EQ(capture.Errors(), "WARNING: Empty ScriptObject constructed\n");
    EXPECT_FALSE(empty.Exists());
    EXPECT_EQ(empty.GetName(), "");
}

// A message's name is the script's to make as long as it likes: each line
// that quotes it holds it to the name limit, escaped, and still names the
// object after it.
TEST_F(ScriptBridgeTest, ALinesQuotedNameIsHeldToTheNameLimit) {
    boost::shared_ptr<GameObject> r = MakeReceiver(game);
    ScriptObject handle(r);
    // Starts with a control byte so that escaping is tested along with length; the whole name is
    // 4001 characters.
    const std::string huge = std::string("\x01") + std::string(4000, 'x');
    handle.Message(huge);
    handle.Message(huge, Eval("5"));
    handle.Message("Vanish");
    r.reset();
    handle.Message(huge);
    const std::string errors = capture.Errors();
    int lines = 0;
    // Walks the log line by line. The last line may lack a newline, in which case `end` is the
    // text's size and `start` moves past it, ending the loop.
    for (size_t start = 0; start < errors.size(); ++lines) {
        size_t end = errors.find('\n', start);
        if (end == std::string::npos) end = errors.size();
        const std::string line = errors.substr(start, end - start);
        EXPECT_LT(line.size(), 400u) << line.substr(0, 200);
        EXPECT_EQ(line.find('\x01'), std::string::npos) << line.substr(0, 200);
        start = end + 1;
    }
    // The unknown message gives two lines, the error and its "From object" line; the non-table
    // argument and the expired object give one each, so 2 + 1 + 1 = 4. "Vanish" is handled and
    // logs nothing.
    EXPECT_EQ(lines, 4) << errors.substr(0, 400);
    EXPECT_NE(errors.find("with non-table argument <number>"), std::string::npos);
    EXPECT_NE(errors.find(" ... From object r"), std::string::npos);
    EXPECT_NE(errors.find("to expired object 'r'"), std::string::npos);
    EXPECT_NE(errors.find("\\x01"), std::string::npos);
}

TEST_F(ScriptBridgeTest, ScriptsDriveHandlesThroughTheBoundClass) {
    // `Message` is overloaded, so each binding needs a cast to choose the member function. Both go
    // under one Lua name, and luabind picks between them by the arguments of the call.
    luabind::module(L)[luabind::class_<ScriptObject>("__ScriptObject")
                           .def("Exists", &ScriptObject::Exists)
                           .def("GetName", &ScriptObject::GetName)
                           .def("Message", (void (ScriptObject::*)(const std::string &)) & ScriptObject::Message)
                           .def("Message", (void (ScriptObject::*)(const std::string &, const luabind::object &)) &
                                               ScriptObject::Message)];
    boost::shared_ptr<Receiver> r = boost::dynamic_pointer_cast<Receiver>(MakeReceiver(game));
    ScriptObject handle(r);
    // Lua receives a pointer and does not own the handle, so `handle` has to stay in scope for as
    // long as a script may use `obj`.
    luabind::globals(L)["obj"] = &handle;
    // If the condition were false the script would still succeed but send nothing; the checks on
    // `last` below would then fail. When the script itself fails, its error message is on top of
    // the stack and gets printed.
    ASSERT_EQ(luaL_dostring(L, "if obj:Exists() and obj:GetName() == 'r' then "
                               "obj:Message('Show', { count = 3, inner = { x = 1 } }) end"),
              0)
        << lua_tostring(L, -1);
    float count = 0;
    luabind::object inner;
    EXPECT_TRUE(r->last.Get("count", count));
    EXPECT_EQ(count, 3.0f);
    ASSERT_TRUE(r->last.Get("inner", inner));
    EXPECT_EQ(luabind::object_cast<float>(inner["x"]), 1.0f);
    // Releases the reference to the nested table while the Lua state is still open.
    r->last.Clear();
}
