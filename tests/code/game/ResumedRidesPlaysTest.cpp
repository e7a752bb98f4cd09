// A ride resumed from any checkpoint meets what the unbroken ride meets after
// it: the same monsters, the same captions, the same holds (kit/ResumeRides.h).
// Every level, ridden three ways: fighting only what holds the ride,
// putting each monster down two seconds after it shows, and so but letting
// the level's first monster pass.
#include <gtest/gtest.h>

#include <string>

#include "kit/ResumeRides.h"

namespace {

struct ResumedRide {
    const char *level;
    testkit::ResumeFight fight;
};

std::string ResumedRideName(const ::testing::TestParamInfo<ResumedRide> &info) {
    const char *const ways[] = {"WhenHeld", "Quick", "SparesTheFirst"};
    return std::string(info.param.level) + ways[int(info.param.fight)];
}

class ResumedRides : public ::testing::TestWithParam<ResumedRide> {};

TEST_P(ResumedRides, EveryCheckpointMeetsWhatTheUnbrokenRideMeets) {
    const ResumedRide ride = GetParam();
    testkit::ExpectResumedRidesMeetTheSame(testkit::RideResumingEveryCheckpoint(ride.level, ride.fight));
}

const testkit::ResumeFight kHeld = testkit::ResumeFight::kWhenHeld, kQuick = testkit::ResumeFight::kQuick,
                          kSpares = testkit::ResumeFight::kSparesTheFirst;

// One suite a level, so the rides run side by side.
#define TOLVANE_RESUMED_RIDES(Suite, level)                                                                     \
    INSTANTIATE_TEST_SUITE_P(Suite, ResumedRides, ::testing::Values(ResumedRide{level, kHeld}, ResumedRide{level, kQuick}, \
                                                               ResumedRide{level, kSpares}), \
                             ResumedRideName)
TOLVANE_RESUMED_RIDES(Level1, "level1");
TOLVANE_RESUMED_RIDES(Level2, "level2");
TOLVANE_RESUMED_RIDES(Level3, "level3");
TOLVANE_RESUMED_RIDES(Level4, "level4");
TOLVANE_RESUMED_RIDES(Level5, "level5");
TOLVANE_RESUMED_RIDES(Level6, "level6");
TOLVANE_RESUMED_RIDES(Level7, "level7");
TOLVANE_RESUMED_RIDES(Level8, "level8");
TOLVANE_RESUMED_RIDES(Level9, "level9");

}  // namespace
