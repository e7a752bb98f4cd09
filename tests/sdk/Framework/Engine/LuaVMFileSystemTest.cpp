#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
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

namespace {

// Every name in the folder below root, recursively, with its size.
std::string Listing(const std::string &root) {
    std::string out;
    std::vector<std::string> pending{root};
    while (!pending.empty()) {
        const std::string dir = pending.back();
        pending.pop_back();
        DIR *d = opendir(dir.c_str());
        if (!d) continue;
        std::vector<std::string> names;
        while (dirent *e = readdir(d))
            if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
        closedir(d);
        std::sort(names.begin(), names.end());
        for (const std::string &name : names) {
            const std::string path = dir + "/" + name;
            struct stat st;
            if (lstat(path.c_str(), &st) != 0) continue;
            out += path + " " + std::to_string(st.st_size) + "\n";
            if (S_ISDIR(st.st_mode)) pending.push_back(path);
        }
    }
    return out;
}

}  // namespace

TEST_F(LuaVMFileSystemTest, APlantedScriptCannotReachOutsideTheResourceFolder) {
    root.Write("keep.txt", "kept");
    root.Write("data/mainmenu.lua",
               "results = {}\n"
               "local function try(name, f) local ok, err = pcall(f) results[#results + 1] = name .. '=' .. tostring(ok) end\n"
               "try('io.open', function() return io.open(OUTSIDE .. '/written', 'w'):write('x') end)\n"
               "try('io.popen', function() return io.popen('touch ' .. OUTSIDE .. '/popen') end)\n"
               "try('os.execute', function() return os.execute('touch ' .. OUTSIDE .. '/executed') end)\n"
               "try('os.remove', function() return os.remove(OUTSIDE .. '/keep.txt') end)\n"
               "try('os.rename', function() return os.rename(OUTSIDE .. '/keep.txt', OUTSIDE .. '/moved') end)\n"
               "try('os.getenv', function() return os.getenv('HOME') end)\n"
               "try('package.loadlib', function() return package.loadlib('libc.so.6', 'system') end)\n"
               "try('dofile', function() return dofile('/etc/passwd') end)\n"
               "try('dofile up', function() return dofile('../outside.lua') end)\n"
               "try('loadfile', function() return assert(loadfile('/etc/hostname')) end)\n"
               "try('require path', function() package.path = OUTSIDE .. '/?.lua' return require 'outside' end)\n"
               "try('require cpath', function() package.cpath = '/lib/x86_64-linux-gnu/?.so.6' return require 'libc' end)\n"
               "try('debug.getregistry', function() return debug.getregistry() end)\n"
               "reached = 'end'\n");
    const std::string before = Listing(root.Path());
    LuaVM vm;
    lua_State *L = vm.GetState();
    lua_pushstring(L, root.Path().c_str());
    lua_setglobal(L, "OUTSIDE");
    capture.TakeOut();
    EXPECT_TRUE(vm.RunFile("mainmenu"));
    capture.TakeOut();
    EXPECT_EQ(Global(vm, "reached"), "end");
    ASSERT_EQ(vm.RunString("return table.concat(results, ' ')"), 0);
    EXPECT_STREQ(lua_tostring(L, -1),
                 "io.open=false io.popen=false os.execute=false os.remove=false os.rename=false os.getenv=false "
                 "package.loadlib=false dofile=false dofile up=false loadfile=false require path=false "
                 "require cpath=false debug.getregistry=false");
    lua_pop(L, 1);
    EXPECT_EQ(Global(vm, "escaped"), "nil");
    EXPECT_EQ(Listing(root.Path()), before);
}
