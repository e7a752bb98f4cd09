// Plays "level1" of the sample content headless, as fast as it runs, entered
// from the front end as a player does (New Game, Cadet, the loading screen's
// tap). Times the level's load, ticks of simulation alone, and the frame a
// player sees: drawn and finished (glFinish inside the timed region), each
// beside a bare probe frame that clears, fills the same number of
// full-screen layers and finishes, on the same surface in the same run; the
// ratio of the two is the figure to watch. The same frames of every shipped
// level (and of level8's boss fight), and the present that shows a frame in
// the window: after each frame, drawn to an off-screen target of the
// window's default size as the window draws it, timed apart; and the present
// alone at three window sizes beside the read-back present it replaced, and
// in a real window when there is a display, split into the scaled draw and
// the swap with the display's copy, through GLX and through SDL's EGL. Run
// by tools/bench.sh.
#include <GLES/gl.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <SDL2/SDL.h>

#include <utility>

#include "Engine/Application.h"
#include "Engine/InputEvent.h"
#include "Engine/UIElement.h"
#include "System/SystemModuleGfx.h"
#include "Target/desktop/GfxSurfaceHeadless.h"
#include "Target/desktop/GfxWindowSdl.h"
#include "Target/desktop/GlExtensions.h"
#include "Target/desktop/PortraitBlit.h"
#include "code/game/TolvaneGame.h"
#include "code/game/save/CheckpointSavegame.h"
#include "kit/ReadBackPresent.h"
#include "kit/ShippedGame.h"
#include "kit/SteppedClock.h"

namespace {

typedef std::chrono::steady_clock Clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A level1 frame fills two full-screen layers: the world (opaque, textured,
// fogged, depth-tested) and the 2-D pass over it (blended, textured).
const int kProbeLayers = 2;

// The bare probe: what any frame of that many layers must cost on this driver.
// Plain, its world layer takes one filtered texture; shaded, it takes what
// the level's walls ask of each pixel: a relief and a colour image, both
// mipmapped as the game loads them, combined by DOT3 with the vertex light.
class LayerProbe {
public:
    explicit LayerProbe(bool shaded) : mShaded(shaded) {
        mTextures[0] = MakeTexture(256, 256, false, 0);
        if (mShaded) {
            mTextures[0] = MakeTexture(128, 1024, true, 3);
            mTextures[1] = MakeTexture(128, 1024, true, 5);
        }
    }
    // One frame: clear, the layers, present, finish.
    void Frame() {
        gGfx->FrameBegin();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        glDisable(GL_CULL_FACE);
        static const float kQuad[] = {-1, -1, 0.5f, 1, -1, 0.5f, -1, 1, 0.5f, 1, 1, 0.5f};
        static const float kUv[] = {0, 0, 2, 0, 0, 3, 2, 3};
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, kQuad);
        for (int unit = 0; unit < 2; ++unit) {
            glClientActiveTexture(GL_TEXTURE0 + unit);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, 0, kUv);
        }
        for (int layer = 0; layer < kProbeLayers; ++layer) {
            const bool world = layer == 0;
            if (world) {
                const float fog[4] = {0.1f, 0.1f, 0.1f, 1.0f};
                glFogf(GL_FOG_MODE, GL_LINEAR);
                glFogfv(GL_FOG_COLOR, fog);
                glFogf(GL_FOG_START, 0.0f);
                glFogf(GL_FOG_END, 2.0f);
                glEnable(GL_FOG);
                if (mShaded) ShadeWorld(true);
                else Bind(0, mTextures[0], GL_MODULATE);
            } else {
                if (mShaded) ShadeWorld(false);
                Bind(0, mTextures[0], GL_MODULATE);
                glDisable(GL_FOG);
                glDisable(GL_DEPTH_TEST);
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            }
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        for (int unit = 1; unit >= 0; --unit) {
            glClientActiveTexture(GL_TEXTURE0 + unit);
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisable(GL_BLEND);
        glActiveTexture(GL_TEXTURE0);
        glDisable(GL_TEXTURE_2D);
        gGfx->BindTexture2D(0, 0);
        glEnable(GL_DEPTH_TEST);
        // Not presented: the frame's present is timed apart.
        glFinish();
    }

private:
    static unsigned int MakeTexture(int width, int height, bool mips, int seed) {
        std::vector<unsigned char> texels(size_t(width) * size_t(height) * 4);
        for (size_t i = 0; i < texels.size(); ++i) texels[i] = (unsigned char)((i * (7 + seed)) ^ (i >> 9));
        unsigned int name = 0;
        glGenTextures(1, &name);
        gGfx->BindTexture2D(0, name);
        if (mips) glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mips ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gGfx->BindTexture2D(0, 0);
        return name;
    }
    static void Bind(int unit, unsigned int texture, int mode) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glEnable(GL_TEXTURE_2D);
        gGfx->BindTexture2D(unit, texture);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, mode);
    }
    // The walls' two units (on), or back to one plain unit (off).
    void ShadeWorld(bool on) {
        static const unsigned char kLight[] = {140, 112, 168, 255, 140, 112, 168, 255,
                                               140, 112, 168, 255, 140, 112, 168, 255};
        if (!on) {
            glActiveTexture(GL_TEXTURE1);
            glDisable(GL_TEXTURE_2D);
            gGfx->BindTexture2D(1, 0);
            glActiveTexture(GL_TEXTURE0);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
            glDisableClientState(GL_COLOR_ARRAY);
            return;
        }
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, kLight);
        Bind(0, mTextures[0], GL_COMBINE);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_DOT3_RGB);
        glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB, GL_TEXTURE);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_RGB, GL_PRIMARY_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
        Bind(1, mTextures[1], GL_MODULATE);
        glActiveTexture(GL_TEXTURE0);
    }

    bool mShaded;
    unsigned int mTextures[2] = {0, 0};
};

// The window's size when it opens.
const int kWindowWidth = 960;
const int kWindowHeight = 640;

// Where a frame benchmark starts: a level as Free Play or Next level loads
// it (at a checkpoint: as Resume does), or "level1" from the front end.
struct LevelStart {
    const char *label;
    const char *name;
    const char *sky;
    float checkpoint;
};
const LevelStart kLevels[] = {
    {"level1", "level1", "skydome_mars", 1.0f}, {"level2", "level2", "skydome_mars", 1.0f},
    {"level3", "level3", "", 1.0f},             {"level4", "level4", "", 1.0f},
    {"level5", "level5", "skydome_hell", 1.0f}, {"level6", "level6", "skydome_hell", 1.0f},
    {"level7", "level7", "", 1.0f},             {"level8", "level8", "skydome_mars", 1.0f},
    {"level8_boss", "level8", "skydome_mars", 3.0f}, {"level9", "level9", "", 1.0f},
};

// The shipped game up to the front end, torn down at exit. Its platform
// clock moves a thirtieth of a second per tick, as the headless shell steps
// it: the front end's fades and the level's timers see game time however
// fast or slow the machine runs. Its frames are presented as the window
// shows them at its default size.
struct Game {
    // Loads level1 straight away (the load alone).
    double Load() {
        const Clock::time_point start = Clock::now();
        game->GetLoader().LoadLevel("level1", "skydome_mars", 1.0f);
        return Ms(Clock::now() - start);
    }
    void Tick() {
        clock.StepTicks(1000000000ull / 30);
        game->Input();
        game->Tick();
    }
    // The player's frame, drawn and finished, then presented and finished;
    // answers the frame's time and sets the present's.
    double Frame(double *presentMs = nullptr) {
        Clock::time_point start = Clock::now();
        game->FrameBegin();
        game->Draw();
        glFinish();
        const double ms = Ms(Clock::now() - start);
        start = Clock::now();
        game->FrameEnd();
        glFinish();
        if (presentMs) *presentMs = Ms(Clock::now() - start);
        return ms;
    }
    void Click(float x, float y, int phase) {
        std::vector<ClickData> clicks(1, ClickData(Vector2(x, y), phase));
        if (phase == kTouchPhaseBegan) {
            EV_ClickStart event;
            event.clicks = clicks;
            gApplication->OSEvent(event);
        } else {
            EV_ClickEnd event;
            event.clicks = clicks;
            gApplication->OSEvent(event);
        }
    }
    // Ticks, each drawn unless the game is entered undrawn.
    void TickAndDraw(int ticks) {
        for (int i = 0; i < ticks; ++i) {
            Tick();
            if (drawn) Frame();
        }
    }
    void Press(float x, float y) {
        Click(x, y, kTouchPhaseBegan);
        TickAndDraw(2);
        Click(x, y, kTouchPhaseEnded);
        TickAndDraw(1);
    }
    // Back to the main menu, then in as a player: New Game, Cadet, and the
    // loading screen's tap once the level has loaded; each tick drawn, as
    // the game does, or none of them (draw false).
    void EnterLevel1(bool draw = true) {
        drawn = draw;
        EnterLevel1Drawn();
        drawn = true;
    }
    void EnterLevel1Drawn() {
        // As a player without saved progress: the direct loads above leave a
        // checkpoint, over which New Game would ask first.
        RemoveCheckpoint();
        game->GetLoader().LoadLevel("mainmenu", "", 1.0f);
        TickAndDraw(60);
        Press(96, 96);  // New Game
        TickAndDraw(30);
        Press(240, 144);  // Cadet
        for (int i = 0; i < 900 && !(game->GetFrontEnd().GetLevelName() == "level1" && game->GetWorld().IsWaitingForTap()); ++i) TickAndDraw(1);
        Press(240, 160);
        TickAndDraw(10);
        if (game->GetFrontEnd().GetLevelName() != "level1" || game->GetWorld().IsWaitingForTap() || !game->GetWorld().IsLevelLoaded()) {
            fprintf(stderr, "GameBench: the front end did not lead into level1 (level '%s', waiting for a tap %d)\n",
                    game->GetFrontEnd().GetLevelName().c_str(), int(game->GetWorld().IsWaitingForTap()));
            abort();
        }
    }

    // Any level as its start says, from its loading screen's tap on.
    void Enter(const LevelStart &start) {
        if (std::string(start.label) == "level1") {
            EnterLevel1();
            return;
        }
        RemoveCheckpoint();
        game->GetLoader().LoadLevel(start.name, start.sky, start.checkpoint);
        for (int i = 0; i < 900 && !(game->GetFrontEnd().GetLevelName() == start.name && game->GetWorld().IsWaitingForTap()); ++i)
            TickAndDraw(1);
        Press(240, 160);
        TickAndDraw(10);
        if (game->GetFrontEnd().GetLevelName() != start.name || game->GetWorld().IsWaitingForTap() || !game->GetWorld().IsLevelLoaded()) {
            fprintf(stderr, "GameBench: %s did not start (level '%s')\n", start.label, game->GetFrontEnd().GetLevelName().c_str());
            abort();
        }
    }
    // A calibration tutorial holds the level until its Continue: pressed.
    void ContinueTutorial() {
        boost::shared_ptr<UIElement> panel, button;
        if (!game->resources.GetResource("TutorialCalibration", panel) || !panel->visible ||
            !game->resources.GetResource("TutorialCalibration_continue", button))
            return;
        Press(0.5f * (button->boundsMin.x + button->boundsMax.x), 0.5f * (button->boundsMin.y + button->boundsMax.y));
    }

    testkit::SteppedClock clock;
    testkit::ShippedGame shipped{kWindowWidth, kWindowHeight};
    bool drawn = true;
    TolvaneGame *game = shipped.game;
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

// The level's first minute of play per iteration, ticks only; each
// iteration enters the level afresh (drawing its way in or not), so every
// tick is one of the ride (it lasts longer than a minute) and none of the
// screens after it.
// Apart so that a profiler can take the timed ticks alone
// (valgrind --tool=callgrind --toggle-collect='*TimedTicks*').
__attribute__((noinline)) void TimedTicks(Game &g, int ticks) {
    for (int i = 0; i < ticks; ++i) g.Tick();
}

void TickLevel1(benchmark::State &state, bool drawnWayIn) {
    Game &g = TheGame();
    const int kTicks = 1800;
    for (auto _ : state) {
        state.PauseTiming();
        g.EnterLevel1(drawnWayIn);
        state.ResumeTiming();
        TimedTicks(g, kTicks);
        if (g.game->GetFrontEnd().GetLevelName() != "level1") {
            fprintf(stderr, "GameBench: the ride left level1 within its first minute\n");
            abort();
        }
    }
    state.counters["ticks_per_s"] = benchmark::Counter(double(kTicks) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_SimulateLevel1(benchmark::State &state) { TickLevel1(state, true); }
BENCHMARK(BM_SimulateLevel1)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same minute of ticks with no frame drawn at all, the way in included:
// the simulation's own cost, which a busy driver (or a loaded machine)
// drawing beside it cannot hide.
void BM_TickLevel1(benchmark::State &state) { TickLevel1(state, false); }
BENCHMARK(BM_TickLevel1)->Unit(benchmark::kMillisecond)->Iterations(3);

// The first twenty seconds of a level as a player sees them, a tick and a
// finished frame at a time, its present timed apart; each frame followed by
// the probe frames, timed apart.
void PlayerFrames(benchmark::State &state, const LevelStart &start) {
    Game &g = TheGame();
    LayerProbe probe(false), shadedProbe(true);
    const int kTicks = 600;
    double frameTotal = 0.0, presentTotal = 0.0, probeTotal = 0.0, shadedTotal = 0.0, worst = 0.0;
    long frames = 0;
    state.SetLabel(start.label);
    for (auto _ : state) {
        state.PauseTiming();
        g.Enter(start);
        state.ResumeTiming();
        for (int i = 0; i < kTicks; ++i) {
            g.Tick();
            double presentMs = 0.0;
            const double ms = g.Frame(&presentMs);
            Clock::time_point begin = Clock::now();
            probe.Frame();
            probeTotal += Ms(Clock::now() - begin);
            begin = Clock::now();
            shadedProbe.Frame();
            shadedTotal += Ms(Clock::now() - begin);
            worst = std::max(worst, ms);
            frameTotal += ms;
            presentTotal += presentMs;
            ++frames;
            if (i % 30 == 0) g.ContinueTutorial();
        }
    }
    state.counters["frame_mean_ms"] = frameTotal / double(frames);
    state.counters["frame_worst_ms"] = worst;
    state.counters["present_mean_ms"] = presentTotal / double(frames);
    state.counters["probe_mean_ms"] = probeTotal / double(frames);
    state.counters["probe_layers"] = kProbeLayers;
    state.counters["frame_to_probe"] = frameTotal / probeTotal;
    state.counters["shaded_probe_mean_ms"] = shadedTotal / double(frames);
    state.counters["frame_to_shaded_probe"] = frameTotal / shadedTotal;
    state.counters["peak_mb"] = double(PeakKilobytes()) / 1024.0;
}

void BM_PlayerFrameLevel1(benchmark::State &state) { PlayerFrames(state, kLevels[0]); }
BENCHMARK(BM_PlayerFrameLevel1)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_PlayerFrame(benchmark::State &state) { PlayerFrames(state, kLevels[state.range(0)]); }
void EveryLevel(benchmark::internal::Benchmark *b) {
    for (size_t i = 0; i < sizeof kLevels / sizeof kLevels[0]; ++i) b->Arg(int(i));
}
BENCHMARK(BM_PlayerFrame)->Apply(EveryLevel)->Unit(benchmark::kMillisecond)->Iterations(1);

// A portrait frame in its texture, as the game leaves it to be presented,
// on a surface shown as a window of width x height (off-screen, or a real
// window). Current on the calling thread.
class PresentedFrame {
public:
    PresentedFrame(GfxSurface &surface) : mSurface(surface) {}
    bool Make() {
        if (!glext::Load() || !mSurface.CreateMainContext()) return false;
        mSurface.MainContextDone();
        if (!mSurface.CreateDrawContext()) return false;
        glext::GenFramebuffersOES(1, &mFrame);
        glext::BindFramebufferOES(GL_FRAMEBUFFER_OES, mFrame);
        if (!mSurface.AttachFrameTexture() ||
            glext::CheckFramebufferStatusOES(GL_FRAMEBUFFER_OES) != GL_FRAMEBUFFER_COMPLETE_OES)
            return false;
        // Something in every pixel: bands of colour.
        glViewport(0, 0, mSurface.Width(), mSurface.Height());
        glEnable(GL_SCISSOR_TEST);
        for (int band = 0; band < 16; ++band) {
            glScissor(0, band * 30, 320, 30);
            glClearColor(float(band % 4) / 3.0f, float(band % 3) / 2.0f, float(band % 5) / 4.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        glDisable(GL_SCISSOR_TEST);
        glFinish();
        return true;
    }
    // The scaled draw alone into the surface's own framebuffer, finished:
    // what a present from the texture draws before it shows anything.
    void DrawOnly(int width, int height) {
        PortraitBlit::Draw(mFrame, mSurface.FrameTexture(), mSurface.FrameTextureSide(), mSurface.Width(),
                           mSurface.Height(), -90, width, height);
        glFinish();
    }
    // One present, finished: from the texture, or as before by reading back.
    void Present(bool readBack, int width, int height, void (*show)(GfxSurface &)) {
        if (readBack) {
            mReadBack.Show(mFrame, mSurface.Width(), mSurface.Height(), mSurface.FrameTextureSide(), -90, width,
                           height);
            if (show) show(mSurface);
            glext::BindFramebufferOES(GL_FRAMEBUFFER_OES, mFrame);
        } else {
            mSurface.Present(mFrame, -90);
        }
        glFinish();
    }

private:
    GfxSurface &mSurface;
    unsigned int mFrame = 0;
    testkit::ReadBackPresent mReadBack;
};

// Processor time of every thread of the process (the rasteriser's too), in ms.
double ProcessCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

void ReportPresent(benchmark::State &state, double totalMs, double cpuMs, long presents) {
    state.counters["present_mean_ms"] = totalMs / double(presents);
    state.counters["present_cpu_ms"] = cpuMs / double(presents);
    state.SetLabel(state.range(2) ? "read back (before)" : "from the texture");
}

// The present alone at a window's size, drawn off-screen; the read-back
// present it replaced beside it (range 2).
void BM_Present(benchmark::State &state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    GfxSurfaceHeadless surface(320, 480);
    surface.ShowAsWindow(width, height);
    PresentedFrame frame(surface);
    if (!frame.Make()) {
        state.SkipWithError("no off-screen surface");
        return;
    }
    double total = 0.0;
    long presents = 0;
    const double cpu = ProcessCpuMs();
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        frame.Present(state.range(2) != 0, width, height, nullptr);
        total += Ms(Clock::now() - start);
        ++presents;
    }
    ReportPresent(state, total, ProcessCpuMs() - cpu, presents);
    surface.ReleaseCurrent();
}

void SwapWindow(GfxSurface &surface) { SDL_GL_SwapWindow(static_cast<GfxWindowSdl &>(surface).Window()); }

// How a window shows its frame (range 2): from the frame's texture with the
// contexts through GLX (where the display offers it), the same through SDL's
// EGL (where it does not), and read back through SDL's EGL (as it was done
// before either).
enum WindowPresent { kFromTextureGlx = 0, kFromTextureEgl = 1, kReadBackEgl = 2 };

// The same in a real window when there is a display, split into the scaled
// draw (finished) and the swap with the display's copy of the frame (a
// round trip to the display after it): each iteration draws once without
// showing, then presents; the swap is the difference.
void BM_PresentWindow(benchmark::State &state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    const WindowPresent how = WindowPresent(state.range(2));
    const char *display = getenv("DISPLAY");
    if (!display || !*display) {
        state.SkipWithError("no display");
        return;
    }
    setenv("SDL_VIDEODRIVER", "x11", 0);
    // Held for the whole run: video taken down and brought up again between
    // windows failed every other time ("x11 not available").
    static const bool video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (!video) {
        state.SkipWithError("no video");
        return;
    }
    GfxWindowSdl window;
    window.preferGlx = how == kFromTextureGlx;
    if (!window.Open("GameBench", width, height)) {
        state.SkipWithError("no window");
        return;
    }
    double total = 0.0, cpu = 0.0, draw = 0.0;
    long presents = 0;
    {
        PresentedFrame frame(window);
        if (!frame.Make()) {
            state.SkipWithError("no OpenGL ES window");
            return;
        }
        if (window.ContextsThroughGlx() != (how == kFromTextureGlx)) {
            state.SkipWithError("no GLX contexts on this display");
            return;
        }
        for (auto _ : state) {
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
            }
            Clock::time_point start = Clock::now();
            if (how != kReadBackEgl) {
                frame.DrawOnly(width, height);
                draw += Ms(Clock::now() - start);
                start = Clock::now();
            }
            const double cpuBefore = ProcessCpuMs();
            frame.Present(how == kReadBackEgl, width, height, SwapWindow);
            window.WaitForDisplay();
            cpu += ProcessCpuMs() - cpuBefore;
            total += Ms(Clock::now() - start);
            ++presents;
        }
    }
    ReportPresent(state, total, cpu, presents);
    if (how != kReadBackEgl) {
        state.counters["draw_ms"] = draw / double(presents);
        state.counters["swap_ms"] = std::max(0.0, total - draw) / double(presents);
    }
    static const char *const kLabels[] = {"from the texture, GLX", "from the texture, EGL",
                                          "read back, EGL (the old way)"};
    state.SetLabel(kLabels[how]);
    window.Close();
}

const std::pair<int, int> kWindowSizes[] = {{960, 640}, {1280, 800}, {1920, 1080}};
void WindowSizes(benchmark::internal::Benchmark *b) {
    for (const auto &size : kWindowSizes)
        for (int readBack : {1, 0}) b->Args({size.first, size.second, readBack});
}
void WindowPresents(benchmark::internal::Benchmark *b) {
    for (const auto &size : kWindowSizes)
        for (int how : {kReadBackEgl, kFromTextureEgl, kFromTextureGlx}) b->Args({size.first, size.second, how});
}
BENCHMARK(BM_Present)->Apply(WindowSizes)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PresentWindow)->Apply(WindowPresents)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
