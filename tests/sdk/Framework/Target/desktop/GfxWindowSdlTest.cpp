#include "Target/desktop/GfxWindowSdl.h"

#include <gtest/gtest.h>

// Without a display SDL falls back to drivers that show nothing; the window
// refuses them unless they were asked for by name (as the tests do).
TEST(GfxWindowSdl, DriversThatShowNothingAreRefusedUnlessAskedFor) {
    const struct {
        const char *driver;
        const char *asked;
        bool refused;
    } cases[] = {
        {"offscreen", nullptr, true}, {"dummy", nullptr, true},   {"offscreen", "", true},
        {"dummy", "dummy", false},    {"x11", nullptr, false},    {"wayland", nullptr, false},
        {nullptr, nullptr, false},    {"offscreen", "offscreen", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GfxWindowSdl::DriverShowsNothing(c.driver, c.asked), c.refused)
            << (c.driver ? c.driver : "(none)") << " asked " << (c.asked ? c.asked : "(unset)");
}
