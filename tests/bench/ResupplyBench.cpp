// What the supplies of a held fight cost the game's tick, as a planted
// script could multiply them: "level1" is started, then thousands of
// supplies (Resupply) of every kind are placed, a spot each, and ticks are
// timed while the player wants none of them (each idle), while he is short
// of everything (each lays its box once, then watches it), and while a
// script calls Level_HoldSupplies a hundred times a tick. Run by
// tools/bench.sh.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Engine/Properties.h"
#include "code/game/TolvaneGame.h"
#include "code/game/player/Player.h"
#include "code/game/player/Weapon.h"
#include "code/game/script/TolvaneGameScript.h"
#include "kit/ShippedGame.h"
#include "kit/SteppedClock.h"

namespace {

const char *const kKinds[] = {"bullets", "shells", "health"};

struct Game {
    void Tick() {
        clock.StepTicks(1000000000ull / 30);
        game->Input();
        game->Tick();
    }
    // level1 loaded and started afresh: its own objects and a player.
    void EnterLevel1() {
        game->GetLoader().LoadLevel("level1", "skydome_mars", 1.0f);
        game->GetLoader().StartLevel();
        for (int i = 0; i < 30; ++i) Tick();
        if (game->GetFrontEnd().GetLevelName() != "level1" || !player()) {
            fprintf(stderr, "ResupplyBench: level1 did not start\n");
            abort();
        }
    }
    Player *player() { return dynamic_cast<Player *>(game->GetPlayer().lock().get()); }
    // Plenty of everything, or nothing at all and badly hurt.
    void Hold(bool plenty) {
        Player *p = player();
        for (AmmoType kind : {Shells, Bullets, Cells}) p->SetAmmoCountForType(kind, plenty ? 50u : 0u);
        for (const boost::shared_ptr<Weapon> &weapon : p->weapons)
            if (weapon) weapon->SetMagazineCount(plenty ? 8 : 0);
        p->health = plenty ? 100 : 20;
    }
    // That many supplies, of every kind in turn, each at a spot of its own
    // along the hall (or as many bare markers, for what any object costs).
    void Place(int count, const char *className = "Resupply") {
        for (int i = 0; i < count; ++i) {
            Properties bag;
            bag.Set("classname", std::string(className));
            bag.Set("name", "bench_supply_" + std::to_string(i));
            bag.Set("type", std::string(kKinds[i % 3]));
            bag.Set<float>("below", i % 3 == 2 ? 40.0f : 8.0f);
            bag.Set<float>("delay", 1.5f);
            bag.Set<float>("tx", float(i % 40) * 80.0f - 1600.0f);
            bag.Set<float>("ty", 9.6f);
            bag.Set<float>("tz", float(i / 40) * 80.0f - 8000.0f);
            game->GetObjectManager().Instance(bag);
        }
    }
    void Run(const char *chunk) {
        lua_State *state = game->GetWorld().GetGameScript()->GetState();
        if (luaL_dostring(state, chunk) != 0) {
            fprintf(stderr, "ResupplyBench: %s\n", lua_tostring(state, -1));
            lua_pop(state, 1);
        }
    }

    testkit::SteppedClock clock;
    testkit::ShippedGame shipped;
    TolvaneGame *game = shipped.game;
};

Game &TheGame() {
    static Game game;
    return game;
}

typedef std::chrono::steady_clock Clock;

// Each tick's time, from the script's work before it to its end: the mean
// and the worst, the benchmark's counters.
struct TickTimes {
    double worst = 0.0, total = 0.0;
    int ticks = 0;
    template <typename Work>
    void Time(Work work) {
        const Clock::time_point start = Clock::now();
        work();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        worst = std::max(worst, ms);
        total += ms;
        ++ticks;
    }
    void Report(benchmark::State &state) const {
        state.counters["tick_mean_ms"] = ticks > 0 ? total / double(ticks) : 0.0;
        state.counters["tick_worst_ms"] = worst;
    }
};

// Ticks of level1 with that many supplies placed; the player short of
// everything or wanting nothing. The level's own tick without them is
// the first row.
void Supplies(benchmark::State &state, bool shortOfAll, const char *className = "Resupply") {
    Game &g = TheGame();
    const int count = int(state.range(0));
    const int kTicks = 90;
    TickTimes times;
    for (auto _ : state) {
        state.PauseTiming();
        g.EnterLevel1();
        g.Place(count, className);
        g.Hold(!shortOfAll);
        state.ResumeTiming();
        for (int i = 0; i < kTicks; ++i)
            times.Time([&] {
                g.Hold(!shortOfAll);
                g.Tick();
            });
    }
    times.Report(state);
}

// What so many objects cost the tick whatever they are: bare markers.
void BM_Markers(benchmark::State &state) { Supplies(state, false, "Dummy"); }
BENCHMARK(BM_Markers)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_IdleSupplies(benchmark::State &state) { Supplies(state, false); }
BENCHMARK(BM_IdleSupplies)->Arg(0)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SuppliesForAPlayerShortOfAll(benchmark::State &state) { Supplies(state, true); }
BENCHMARK(BM_SuppliesForAPlayerShortOfAll)->Arg(0)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(3);

// A script that calls Level_HoldSupplies a hundred times a tick, each call
// a new fight, with the player wanting nothing; the ticks until the world's
// count of objects stops the flood, and as many after.
void BM_HoldSuppliesAHundredTimesATick(benchmark::State &state) {
    Game &g = TheGame();
    const int kTicks = 60;
    TickTimes times;
    for (auto _ : state) {
        state.PauseTiming();
        g.EnterLevel1();
        g.Hold(true);
        g.Run("BenchFights = 0");
        state.ResumeTiming();
        for (int i = 0; i < kTicks; ++i)
            times.Time([&] {
                g.Run("for i = 1, 100 do BenchFights = BenchFights + 1\n"
                      "  Level_HoldSupplies('bench' .. BenchFights, { bullets = { 40, 0, 300 }, shells = { -40, 0, 300 },"
                      " health = { 0, 0, 280 } }) end");
                g.Tick();
            });
    }
    times.Report(state);
}
BENCHMARK(BM_HoldSuppliesAHundredTimesATick)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
