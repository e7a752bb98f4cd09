// Loads each shipped level on a fresh game (started up to the front end,
// outside the timer), as the way in from the front end does: the time of the
// load alone, per level. Run by tools/bench.sh.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "code/game/TolvaneGame.h"
#include "code/game/level/LevelList.h"
#include "kit/ShippedGame.h"
#include "kit/ShippedLevels.h"

namespace {

typedef std::chrono::steady_clock Clock;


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
    const std::vector<std::string> &names = testkit::ShippedLevelNames();
    if (size_t(state.range(0)) >= names.size()) {
        state.SkipWithError("no shipped levels table: build the content first");
        return;
    }
    const std::string &name = names[size_t(state.range(0))];
    state.SetLabel(name);
    std::vector<double> wall, cpu;
    for (auto _ : state) {
        testkit::ShippedGame g;
        // Under the sky the front end and the results screen's next-level button name.
        const LevelListRow *level = FindLevel(name);
        const std::string sky = level ? level->sky : std::string();
        const double cpuStart = CpuMs();
        const Clock::time_point start = Clock::now();
        g.game->GetLoader().LoadLevel(name, sky, 1.0f);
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
    // Without a levels table, one run that says so.
    ->DenseRange(0, std::max(0, int(testkit::ShippedLevelNames().size()) - 1))
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(9);

}  // namespace
