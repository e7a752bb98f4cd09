/*
 * Turns calls into short strings in one shared log, so that a test can compare the order in which
 * the loop drives graphics, sound and module. The graphics and sound doubles take the log by
 * reference, so it must outlive them. The module is built through Create, which receives just
 * Properties, and therefore reaches the log through a static pointer. Texture loads and unloads
 * are counted per file name instead of being logged.
 */
#pragma once
// Test doubles for the services the application loop and the resource store
// reach: a graphics module and a sound module that log what they are asked,
// and a module that logs its hooks. (Files: kit/MemoryFiles.h.)
#include <map>
#include <string>
#include <vector>

#include "kit/SilentSound.h"
#include "Engine/ApplicationModule.h"
#include "System/SystemModuleGfx.h"
#include "System/SystemModuleSound.h"

namespace doubles {

typedef std::vector<std::string> Log;

class LoggingGfx : public SystemModuleGfx {
public:
    explicit LoggingGfx(Log &log) : log(log) {}
    void Tick() override { log.push_back("gfx.tick"); }
    bool IsValid() override { return true; }
    bool Initialize(void *) override { return true; }
    void FrameBegin() override { log.push_back("gfx.begin"); }
    void FrameEnd(bool) override { log.push_back("gfx.present"); }
    int GetDisplayWidth() override { return 480; }
    int GetDisplayHeight() override { return 320; }
    int GetDisplayRotation() override { return -90; }
    void SetDisplayRotation(int) override {}
    void SetDisplayDimensions(int width, int height) override {
        dimensionsWidth = width;
        dimensionsHeight = height;
    }
    // Succeeds for any name without opening a file, and hands out the same texture name 7 and size
    // 32 by 32 each time. Two loads of one file leave loads[fileName] at 2.
    bool LoadTexture2D(const std::string &fileName, TextureInfo &info) override {
        ++loads[fileName];
        info.glName = 7;
        info.width = info.height = 32;
        return true;
    }
    void UnloadTexture2D(const std::string &fileName) override { ++unloads[fileName]; }
    void SetupView(const Matrix &, const Matrix &) override {}
    void SetClearColor(float, float, float, float) override {}
    void BindTexture2D(unsigned int, unsigned int) override {}

    Log &log;
    // Stays -1 until SetDisplayDimensions is called, so an untouched value differs from a real
    // size of 0.
    int dimensionsWidth = -1;
    int dimensionsHeight = -1;
    std::map<std::string, int> loads;
    std::map<std::string, int> unloads;
};

class LoggingSound : public testkit::SilentSound {
public:
    explicit LoggingSound(Log &log) : log(log) {}
    void Tick() override { log.push_back("sound.tick"); }
    Log &log;
};

// Logs every hook; the log is the one the fixture reads.
class LoggingModule : public ApplicationModule {
public:
    // Null drops the log entries silently. Static state carries over from test to test, so each
    // user has to set it anew.
    static Log *sLog;
    // Returned by OnInitialize after "init" is logged, so a refused start still shows in the log.
    static bool sInitializeResult;

    bool OnInitialize() override {
        Add("init");
        return sInitializeResult;
    }
    void OnShutdown() override { Add("shutdown"); }
    void OnInput() override { Add("input"); }
    void OnTick() override { Add("tick"); }
    void OnDraw() override { Add("draw"); }
    void OnFrameBegin() override { Add("module.begin"); }
    void OnFrameEnd() override { Add("module.end"); }

    static boost::shared_ptr<ApplicationModule> Create(Properties &) {
        return boost::shared_ptr<ApplicationModule>(new LoggingModule);
    }

private:
    void Add(const char *what) {
        if (sLog) sLog->push_back(what);
    }
};

}  // namespace doubles
