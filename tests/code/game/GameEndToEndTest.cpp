// The whole game on the sample content, headless: the front end, the way
// into "level1", the loading screen's tap and ten seconds of the level with
// recorded tilt. Frames at fixed passes are compared with reference images
// kept in tests/data/e2e (quarter size). TOLVANE_UPDATE_REFERENCES=1 writes
// the current frames there instead, for a picture changed on purpose.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "AccelFilter.h"
#include "System/SystemModuleGfx.h"
#include "Target/desktop/ShellHeadless.h"
#include "Target/desktop/UserDefaults.h"
#include "TolvaneAppDelegate.h"
#include "kit/ScopedEnv.h"
#include "kit/TempDir.h"

namespace {

const int kScale = 4;  // references are kept at a quarter of each side

struct Step {
    int pass;
    float x, y;  // a click at this screen point (landscape, 480 x 320)
};

struct Shot {
    int pass;
    const char *name;
};

// Quarter-size image: the mean of each 4 x 4 block.
HeadlessFrame Shrink(const HeadlessFrame &frame) {
    HeadlessFrame small;
    small.pass = frame.pass;
    small.width = frame.width / kScale;
    small.height = frame.height / kScale;
    small.rgba.assign(size_t(small.width) * small.height * 4, 0);
    for (int y = 0; y < small.height; ++y)
        for (int x = 0; x < small.width; ++x)
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int dy = 0; dy < kScale; ++dy)
                    for (int dx = 0; dx < kScale; ++dx)
                        sum += frame.rgba[(size_t(y * kScale + dy) * frame.width + x * kScale + dx) * 4 + c];
                small.rgba[(size_t(y) * small.width + x) * 4 + c] = uint8_t(sum / (kScale * kScale));
            }
    return small;
}

bool ReadPng(const std::string &path, HeadlessFrame &out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    out.width = int(image.width);
    out.height = int(image.height);
    out.rgba.assign(PNG_IMAGE_SIZE(image), 0);
    return png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr) != 0;
}

// Share of pixels whose channels differ by more than the tolerance.
double DifferentShare(const HeadlessFrame &a, const HeadlessFrame &b, int tolerance) {
    if (a.width != b.width || a.height != b.height || a.rgba.size() != b.rgba.size()) return 1.0;
    size_t different = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])) > tolerance) {
                ++different;
                break;
            }
    return double(different) / double(a.rgba.size() / 4);
}

ShellTouchEvent Touch(float x, float y, int phase) {
    ShellTouchEvent e;
    e.touches.push_back(ShellTouch{x, y, phase});
    e.changed = 1;
    return e;
}

class GameEndToEnd : public ::testing::Test {
protected:
    void SetUp() override { AccelResetFilter(); }
    void TearDown() override {
        UserDefaults::Standard().Open(std::string());
        AccelResetFilter();
    }

    // Plays the recording once; the captured frames at quarter size.
    std::vector<HeadlessFrame> Play(const std::vector<Step> &clicks, const std::vector<Shot> &shots, int passes) {
        // Every play starts from nothing saved.
        testkit::TempDir docs;
        env.Set("TOLVANE_DOCUMENTS", docs.Path().c_str());
        UserDefaults::Standard().Open(docs.File("defaults.json"));
        AccelResetFilter();
        ShellHeadless shell;
        shell.SetPasses(passes);
        for (const Step &s : clicks) {
            shell.AddTouches(s.pass, kShellTouchesBegan, Touch(s.x, s.y, 0));
            shell.AddTouches(s.pass + 2, kShellTouchesEnded, Touch(s.x, s.y, 3));
        }
        // A slow sway of the device once the level runs.
        for (int pass = 0; pass < passes; ++pass)
            shell.AddTilt(pass, 0.15 * ((pass / 45) % 2 ? 1 : -1), 0.05, -0.98);
        for (const Shot &s : shots) shell.CaptureFrame(s.pass);
        // The sound kit seeds the random numbers from the clock at start.
        shell.AddRandomSeed(1, 1234);
        int status;
        {
            TolvaneAppDelegate delegate(shell);
            status = shell.Run(delegate);
            delegate.ReleaseServices();
        }
        EXPECT_EQ(status, 0);
        std::vector<HeadlessFrame> small;
        for (const HeadlessFrame &f : shell.Frames()) small.push_back(Shrink(f));
        return small;
    }

    testkit::ScopedEnv env;
};

}  // namespace

TEST_F(GameEndToEnd, TheFrontEndLeadsIntoLevel1AndTheRideLooksAsRecorded) {
    // New Game, then Cadet; the loading screen's tap; ten seconds of level1.
    const std::vector<Step> clicks = {{40, 96, 96}, {70, 240, 144}, {130, 240, 160}};
    const std::vector<Shot> shots = {{35, "mainmenu"},     {65, "difficulty"},   {120, "loading"},
                                     {200, "level1_intro"}, {330, "level1_ride"}, {440, "level1_later"}};
    const int passes = 445;
    std::vector<HeadlessFrame> first = Play(clicks, shots, passes);
    std::vector<HeadlessFrame> second = Play(clicks, shots, passes);
    ASSERT_EQ(first.size(), shots.size());
    ASSERT_EQ(second.size(), shots.size());

    const char *sourceDir = getenv("TOLVANE_TEST_SOURCE_DIR");
    ASSERT_TRUE(sourceDir);
    const std::string refs = std::string(sourceDir) + "/data/e2e/";
    const char *update = getenv("TOLVANE_UPDATE_REFERENCES");
    for (size_t i = 0; i < shots.size(); ++i) {
        // The same recording gives the same pixels.
        EXPECT_TRUE(first[i].rgba == second[i].rgba) << shots[i].name;
        const std::string path = refs + shots[i].name + ".png";
        if (update && *update == '1') {
            EXPECT_TRUE(WriteFramePng(path, first[i]));
            continue;
        }
        HeadlessFrame reference;
        ASSERT_TRUE(ReadPng(path, reference)) << path;
        EXPECT_LT(DifferentShare(first[i], reference, 12), 0.01) << shots[i].name;
    }
}
