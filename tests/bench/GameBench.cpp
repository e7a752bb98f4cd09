// Plays "level1" of the sample content headless, as fast as it runs: the
// level's load, ticks of simulation alone, and ticks with a drawn frame.
// Prints ticks per second, the mean and worst frame time and the process's
// peak memory beside Google Benchmark's own figures. Run by tools/bench.sh.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "System/SystemModuleFile.h"
#include "System/SystemModuleGfx.h"
#include "System/SystemModulePlatform.h"
#include "Target/desktop/DesktopFolders.h"
#include "Target/desktop/GfxSurfaceHeadless.h"
#include "TolvaneApplication.h"
#include "TolvaneGame.h"
#include "Util/Log.h"

namespace {

typedef std::chrono::steady_clock Clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The game on an off-screen surface with the built resource folder, up to
// the front end; torn down at exit.
struct Game {
    Game() {
        SetLogEnabled(false);
        SystemModuleGfx::Create();
        if (!gGfx->Initialize(&surface) || !gGfx->Initialize(&surface)) abort();
        gGfx->SetDisplayRotation(-90);
        SystemModulePlatform::Create();
        SystemModuleFile::Create();
        gFile->SetBasePath(DesktopResourceFolder() + "/");
        if (!TolvaneApplication::Create() || !gApplication->Initialize()) abort();
        game = dynamic_cast<TolvaneGame *>(gApplication->GetActiveModule());
        if (!game) abort();
    }
    ~Game() {
        gApplication->Shutdown();
        gApplication.reset();
        gGfx.reset();
    }
    // Loads level1 and lets it run, as the loading screen's tap would.
    double Load() {
        const Clock::time_point start = Clock::now();
        game->LoadLevel("level1", "skydome_mars", 1.0f);
        const double ms = Ms(Clock::now() - start);
        game->StartLevel();
        return ms;
    }
    // The graphics module's frame begins and ends inside the module's.
    void Frame() {
        game->FrameBegin();
        game->Draw();
        game->FrameEnd();
    }

    GfxSurfaceHeadless surface{320, 480};
    TolvaneGame *game = nullptr;
};

Game &TheGame() {
    static Game game;
    return game;
}

long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void BM_LoadLevel1(benchmark::State &state) {
    Game &g = TheGame();
    double worst = 0.0;
    for (auto _ : state) worst = std::max(worst, g.Load());
    state.counters["worst_ms"] = worst;
}
BENCHMARK(BM_LoadLevel1)->Unit(benchmark::kMillisecond)->Iterations(5);

// A minute of play per iteration, ticks only.
void BM_SimulateLevel1(benchmark::State &state) {
    Game &g = TheGame();
    g.Load();
    const int kTicks = 1800;
    for (auto _ : state)
        for (int i = 0; i < kTicks; ++i) g.game->Tick();
    state.counters["ticks_per_s"] = benchmark::Counter(double(kTicks) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SimulateLevel1)->Unit(benchmark::kMillisecond);

// Ten seconds of play, each tick drawn.
void BM_PlayAndDrawLevel1(benchmark::State &state) {
    Game &g = TheGame();
    g.Load();
    const int kTicks = 300;
    double worst = 0.0, total = 0.0;
    long frames = 0;
    for (auto _ : state) {
        for (int i = 0; i < kTicks; ++i) {
            g.game->Tick();
            const Clock::time_point start = Clock::now();
            g.Frame();
            const double ms = Ms(Clock::now() - start);
            worst = std::max(worst, ms);
            total += ms;
            ++frames;
        }
    }
    state.counters["ticks_per_s"] = benchmark::Counter(double(kTicks) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["frame_mean_ms"] = total / double(frames);
    state.counters["frame_worst_ms"] = worst;
    state.counters["peak_mb"] = double(PeakKilobytes()) / 1024.0;
}
BENCHMARK(BM_PlayAndDrawLevel1)->Unit(benchmark::kMillisecond);

}  // namespace
