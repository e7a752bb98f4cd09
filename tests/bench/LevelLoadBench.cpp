// Loads each shipped level on a fresh game (started up to the front end,
// outside the timer), as the way in from the front end does: the time of the
// load alone, per level. Run by tools/bench.sh.
#include <benchmark/benchmark.h>

#include <chrono>

#include "code/game/TolvaneGame.h"
#include "kit/ShippedGame.h"

namespace {

typedef std::chrono::steady_clock Clock;

struct Level {
    const char *name;
    const char *sky;
};
// The skies as the front end and the results screen's next-level button name them.
const Level kLevels[] = {{"level1", "skydome_mars"}, {"level2", "skydome_mars"}, {"level3", ""}};

void BM_LoadLevel(benchmark::State &state) {
    const Level &level = kLevels[state.range(0)];
    state.SetLabel(level.name);
    double worst = 0.0;
    for (auto _ : state) {
        testkit::ShippedGame g;
        const Clock::time_point start = Clock::now();
        g.game->LoadLevel(level.name, level.sky, 1.0f);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        if (seconds * 1000.0 > worst) worst = seconds * 1000.0;
    }
    state.counters["worst_ms"] = worst;
}
BENCHMARK(BM_LoadLevel)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
