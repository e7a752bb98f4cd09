// How soon the game ends when told to (SIGTERM), with scripts planted in a
// copy of its resource folder that keep it as busy as the caps let them:
// 8,150 alarms each calling a function that never ends; 8,000 endless
// emitters of 16,384 particles, 100 a tick; 8,100 text boxes given 65,000
// bytes, 400 a tick; and the steps that walked far more than a step: a sort
// of long strings of zero bytes, comparisons of two of 8 MB, stores into a
// table of keys made to share one chain. The tests count what bounds it (a
// running call stops at its next hundred steps, later calls take none, what
// the game holds is capped, a step is charged what it walks); the
// wall-clock figures are these, with the longest tick of the cases that
// time theirs (`longest_tick_s`, in the process's processor time).
#include <benchmark/benchmark.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Target/desktop/DesktopFolders.h"
#include "kit/ChildProcess.h"
#include "kit/PlantedCases.h"
#include "kit/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;

// Each planted case, appended to the main menu's script, which then says it
// has run; the game is told to end two seconds later.
const char *const kCases[] = {
    "function PlantedSpin() PlantedMark() local n = 0 while true do n = n + math.sin(n) end end\n"
    "for i = 1, 8150 do\n"
    "  game:Spawn({ classname = 'Alarm', name = 'planted_alarm_' .. i, func = 'PlantedSpin', secs = 0, count = 0 })\n"
    "end\n",
    testkit::kPlantedEmitters,
    testkit::kPlantedTextBoxes,
    testkit::kPlantedSort,
    testkit::kPlantedCompare,
    testkit::kPlantedChains,
};
const char kLoaded[] = "print('PLANTED loaded')\n";

void BM_EndsWhenTold(benchmark::State &state) {
    const char *planted = kCases[state.range(0)];
    double worst = 0, longestTick = 0;
    for (auto _ : state) {
        testkit::TempDir content, documents;
        std::error_code error;
        std::filesystem::copy(DesktopResourceFolder(), content.Path(), std::filesystem::copy_options::recursive, error);
        if (error) {
            state.SkipWithError(error.message().c_str());
            return;
        }
        std::ofstream(content.File("mainmenu.lua"), std::ios::app)
            << "\n" << testkit::kPlantedTickMeter << planted << kLoaded << "\n";
        testkit::ChildProcess game(TOLVANE_EXECUTABLE,
                                   {"TOLVANE_HEADLESS=1", "TOLVANE_HEADLESS_PASSES=100000000",
                                    "TOLVANE_DOCUMENTS=" + documents.Path(), "TOLVANE_DATA=" + content.Path(),
                                    "SDL_AUDIODRIVER=dummy"},
                                   {"TOLVANE_"});
        if (!game.WaitFor("PLANTED loaded", std::chrono::seconds(300))) {
            state.SkipWithError("the planted script never ran");
            return;
        }
        // Two seconds of the planted work.
        game.WaitFor("PLANTED never printed", std::chrono::seconds(2));
        const Clock::time_point told = Clock::now();
        kill(game.Pid(), SIGTERM);
        if (!game.WaitForEnd(std::chrono::seconds(300))) {
            state.SkipWithError("did not end");
            return;
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - told).count();
        worst = std::max(worst, seconds);
        state.SetIterationTime(seconds);
        state.counters["peak_MB"] = double(game.PeakKb()) / 1024.0;
        const std::string &out = game.Text();
        const std::string said = "PLANTED longest tick ";
        const size_t at = out.rfind(said);
        if (at != std::string::npos) longestTick = std::max(longestTick, std::atof(out.c_str() + at + said.size()));
    }
    state.counters["worst_s"] = worst;
    if (longestTick > 0) state.counters["longest_tick_s"] = longestTick;
}
BENCHMARK(BM_EndsWhenTold)
    ->ArgName("case")
    ->DenseRange(0, 5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
