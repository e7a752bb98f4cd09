#include <gtest/gtest.h>

#include <cstring>
#include <lua.hpp>
#include <string>
#include <utility>
#include <vector>

#include "Engine/LuaVM.h"
#include "System/SystemModuleFile.h"
#include "kit/DebugCapture.h"
#include "kit/TempDir.h"
#include "sdk/Framework/xo/ZipMaker.h"

namespace {

void WriteZip(const std::string &path, const std::vector<zipmaker::Entry> &entries) {
    ASSERT_TRUE(zipmaker::Write(path, entries)) << path;
}

// Scripts read through the real file module over a temporary resource folder
// (data/) that lies inside another temporary folder.
class LuaVMFileSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        mSaved = gFile;
        base = root.Path() + "/data/";
        root.Write("data/.keep", "");
        root.Write("outside.lua", "escaped = 'yes'");
        root.Write("data/Level.lua", "local w = require 'weapons/shotgun'\nname = w.name\n");
        WriteZip(root.File("data/scripts.pkz"), {{"weapons/shotgun.lua", "return { name = 'shotgun' }"}});
        gFile.reset();
        ASSERT_TRUE(SystemModuleFile::Create());
        capture.TakeOut();
        gFile->SetBasePath(base);
        capture.TakeOut();
    }
    void TearDown() override { gFile = mSaved; }

    std::string Global(LuaVM &vm, const char *name) {
        lua_getglobal(vm.GetState(), name);
        const char *s = lua_tostring(vm.GetState(), -1);
        std::string value = s ? s : "nil";
        lua_pop(vm.GetState(), 1);
        return value;
    }

    testkit::TempDir root;
    std::string base;
    testkit::DebugCapture capture;

private:
    boost::shared_ptr<SystemModuleFile> mSaved;
};

}  // namespace

TEST_F(LuaVMFileSystemTest, RequireLoadsAModuleFromAnArchive) {
    LuaVM vm;
    EXPECT_TRUE(vm.RunFile("Level"));
    EXPECT_EQ(Global(vm, "name"), "shotgun");
}

TEST_F(LuaVMFileSystemTest, RequireCannotLeaveTheResourceFolder) {
    LuaVM vm;
    lua_State *L = vm.GetState();
    for (const char *chunk : {"require '../outside'", "require '/../outside'", "require 'data/../../outside'"}) {
        SCOPED_TRACE(chunk);
        capture.TakeOut();
        EXPECT_NE(vm.RunString(chunk), 0);
        capture.TakeOut();
        std::string message = lua_tostring(L, -1);
        EXPECT_NE(message.find("not found"), std::string::npos) << message;
        lua_pop(L, 1);
    }
    EXPECT_EQ(Global(vm, "escaped"), "nil");
}

TEST_F(LuaVMFileSystemTest, MissingScriptRunsAsEmptyAndRunTimeErrorsAreReported) {
    LuaVM vm;
    capture.TakeOut();
    EXPECT_TRUE(vm.RunFile("Startup"));
    root.Write("data/Broken.lua", "x = = 1");
    EXPECT_FALSE(vm.RunFile("Broken"));
    EXPECT_EQ(capture.TakeOut().find("LUA ERROR"), std::string::npos);
    root.Write("data/Fails.lua", "\n\nerror('bad thing')");
    capture.Clear();
    capture.TakeOut();
    EXPECT_FALSE(vm.RunFile("Fails"));
    std::string out = capture.TakeOut();
    EXPECT_NE(out.find("LUA ERROR: [string \"Fails\"]:3: bad thing\n"), std::string::npos) << out;
    EXPECT_NE(capture.Prints().find("ERROR: [string \"Fails\"]:3: bad thing\nstack traceback:"), std::string::npos)
        << capture.Prints();
}
