// Loads each shipped level on a fresh game (started up to the front end,
// outside the timer), as the way in from the front end does: the time of the
// load alone, per level. Run by tools/bench.sh.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "code/game/TolvaneGame.h"
#include "kit/ShippedGame.h"

namespace {

typedef std::chrono::steady_clock Clock;

struct Level {
    const char *name;
    const char *sky;
};
// The skies as the front end and the results screen's next-level button name them.
const Level kLevels[] = {{"level1", "skydome_mars"}, {"level2", "skydome_mars"}, {"level3", ""},
                         {"level4", ""},             {"level5", "skydome_hell"}, {"level6", "skydome_hell"},
                         {"level7", ""},             {"level8", "skydome_mars"}, {"level9", ""}};

// The process's processor time, every thread's (the driver's too).
double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0.0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

void BM_LoadLevel(benchmark::State &state) {
    const Level &level = kLevels[state.range(0)];
    state.SetLabel(level.name);
    std::vector<double> wall, cpu;
    for (auto _ : state) {
        testkit::ShippedGame g;
        const double cpuStart = CpuMs();
        const Clock::time_point start = Clock::now();
        g.game->GetLoader().LoadLevel(level.name, level.sky, 1.0f);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        cpu.push_back(CpuMs() - cpuStart);
        state.SetIterationTime(seconds);
        wall.push_back(seconds * 1000.0);
    }
    // A loaded machine stretches single loads; the medians are the figures.
    state.counters["median_ms"] = Median(wall);
    state.counters["median_cpu_ms"] = Median(cpu);
    state.counters["worst_ms"] = wall.empty() ? 0.0 : *std::max_element(wall.begin(), wall.end());
}
BENCHMARK(BM_LoadLevel)
    ->DenseRange(0, int(sizeof kLevels / sizeof kLevels[0]) - 1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(9);

}  // namespace
