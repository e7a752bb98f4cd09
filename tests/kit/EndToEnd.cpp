/*
 * Plays a scripted run of the game in a headless shell and returns its captured frames, shrunk for
 * comparison with stored pictures. PlayRecording prepares the folders and environment, loads
 * presses, tilts and shots into a LookingShell and runs the app delegate to its end; PlayLooking
 * adds a hook that gets the shell on each call. ExpectLikeReference holds a frame against its PNG
 * by DifferentShare. The environment and user defaults belong to the whole process, so two plays
 * must not overlap.
 */
#include "kit/EndToEnd.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Target/desktop/DesktopFolders.h"
#include "Target/desktop/ShellSignals.h"
#include "Target/desktop/UserDefaults.h"
#include "code/game/shell/AccelFilter.h"
#include "code/game/shell/TolvaneAppDelegate.h"
#include "kit/FrameScan.h"
#include "kit/PlayRecord.h"
#include "kit/ScopedEnv.h"
#include "kit/TempDir.h"

namespace testkit {

namespace {

const int kScale = 4;  // references are kept at a quarter of each side

// The shell that runs a recording's look on the game's thread.
class LookingShell : public ShellHeadless {
public:
    explicit LookingShell(const std::function<void(int)> &look) : mLook(look) {}
    // The look runs ahead of the base class's own work for the pass, and its numbers start at 0.
    void BeforeGamePass() override {
        if (mLook) mLook(mPass);
        ++mPass;
        ShellHeadless::BeforeGamePass();
    }

private:
    // A reference, not a copy: the function handed in must outlive the shell, as the recording's
    // does in PlayRecording.
    const std::function<void(int)> &mLook;
    int mPass = 0;
};

}  // namespace

Recording StillRecording(const std::string &level, int passes, int drawEvery) {
    Recording recording;
    recording.startLevel = level;
    recording.passes = passes;
    recording.drawEvery = drawEvery;
    // No sway: the device rests at the sway's first tilt.
    recording.sway = false;
    recording.holdStill = true;
    return recording;
}

ShellTouchEvent Touch(float x, float y, int phase) {
    ShellTouchEvent e;
    e.touches.push_back(ShellTouch{x, y, phase});
    e.changed = 1;
    return e;
}

// The finger lifts two passes after it lands, so a tap at pass 10 ends at pass 12.
void Tap(ShellHeadless &shell, int pass, float x, float y) {
    shell.AddTouches(pass, kShellTouchesBegan, Touch(x, y, 0));
    shell.AddTouches(pass + 2, kShellTouchesEnded, Touch(x, y, 3));
}

// Averages each block of 4 x 4 pixels channel by channel, rounding down: a sum of 1000 gives 62.
// Columns and rows beyond the last whole block are left out, so a width of 962 becomes 240.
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
    // The format must be set before PNG_IMAGE_SIZE, which works out the buffer's size from it;
    // libpng then converts whatever the file holds to RGBA.
    image.format = PNG_FORMAT_RGBA;
    out.width = int(image.width);
    out.height = int(image.height);
    out.rgba.assign(PNG_IMAGE_SIZE(image), 0);
    return png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr) != 0;
}

double DifferentShare(const HeadlessFrame &a, const HeadlessFrame &b, int tolerance) {
    // Frames of unequal size count as wholly different, which also keeps the loop below within
    // both buffers.
    if (a.width != b.width || a.height != b.height || a.rgba.size() != b.rgba.size()) return 1.0;
    size_t different = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])) > tolerance) {
                ++different;
                // A pixel counts once however many of its channels differ; alpha is not compared.
                break;
            }
    return double(different) / double(a.rgba.size() / 4);
}

void ExpectLikeReference(const HeadlessFrame &frame, const std::string &name) {
    const char *sourceDir = getenv("TOLVANE_TEST_SOURCE_DIR");
    ASSERT_TRUE(sourceDir);
    const std::string path = std::string(sourceDir) + "/data/e2e/" + name + ".png";
    const char *update = getenv("TOLVANE_UPDATE_REFERENCES");
    // In this mode the frame becomes the new reference and nothing is compared, so only a later
    // run without the variable checks it.
    if (update && *update == '1') {
        EXPECT_TRUE(WriteFramePng(path, frame));
        return;
    }
    HeadlessFrame reference;
    ASSERT_TRUE(ReadPng(path, reference)) << path;
    // Fewer than one pixel in a hundred may differ by more than 12 in a channel: in a 240 x 160
    // frame, at most 383 of 38400.
    EXPECT_LT(DifferentShare(frame, reference, 12), 0.01) << name;
}

std::vector<HeadlessFrame> PlayRecording(const Recording &recording) {
    ScopedEnv env;
    TempDir fresh;
    // A start level plays on a copy of the content whose game script names it.
    TempDir content;
    if (!recording.startLevel.empty()) {
        std::error_code error;
        std::filesystem::copy(DesktopResourceFolder(), content.Path(), std::filesystem::copy_options::recursive,
                              error);
        EXPECT_FALSE(error) << error.message();
        // Appended at the end because in Lua the later assignment wins over one the script makes
        // earlier.
        std::ofstream(content.File("TolvaneGame.lua"), std::ios::app)
            << "\nStartLevel = \"" << recording.startLevel << "\"\n";
        env.Set("TOLVANE_DATA", content.Path().c_str());
    }
    // A caller that names its own folder can run several plays over the same documents; otherwise
    // each play gets a new one.
    const std::string docs = recording.documents.empty() ? fresh.Path() : recording.documents;
    env.Set("TOLVANE_DOCUMENTS", docs.c_str());
    UserDefaults::Standard().Open(docs + "/defaults.json");
    AccelResetFilter();
    LookingShell shell(recording.onGameThread);
    shell.SetPasses(recording.passes);
    shell.SetDrawSample(recording.drawEvery);
    std::vector<Press> presses = recording.presses;
    // A start level needs one more press, in the middle of the 480 x 320 screen. It goes into the
    // copy, so the caller's recording stays as it was.
    if (!recording.startLevel.empty()) presses.push_back(Press{kStartLevelTapPass, 240.0f, 160.0f});
    for (const Press &p : presses) {
        shell.AddTouches(p.pass, kShellTouchesBegan, Touch(p.x, p.y, 0));
        shell.AddTouches(p.pass + p.hold, kShellTouchesEnded, Touch(p.x, p.y, 3));
    }
    // The sway changes side every 45 passes: -0.15 for passes 0 to 44, 0.15 for 45 to 89, then
    // back.
    if (recording.sway)
        for (int pass = 0; pass < recording.passes; ++pass)
            shell.AddTilt(pass, 0.15 * ((pass / 45) % 2 ? 1 : -1), 0.05, -0.98);
    else if (recording.holdStill)
        for (int pass = 0; pass < recording.passes; ++pass) shell.AddTilt(pass, -0.15, 0.05, -0.98);
    for (int pass : recording.shots) shell.CaptureFrame(pass);
    shell.SetFixedLandscape(recording.window);
    // Called before the run starts, so what it adds is in place by the first pass.
    if (recording.more) recording.more(shell);
    // The sound kit seeds the random numbers from the clock at start.
    shell.AddRandomSeed(1, 1234);
    // Every frame drawn is looked over, not only the compared ones.
    FrameScan scan;
    scan.Watch(shell);
    int status;
    BeginPlayRecord();
    {
        // The block ends the delegate before the play record is kept and the scan judged; the
        // shell, made earlier, lives on with its frames.
        TolvaneAppDelegate delegate(shell);
        status = shell.Run(delegate);
        delegate.ReleaseServices();
    }
    KeepPlayRecord();
    scan.ExpectClean();
    EXPECT_EQ(status, 0);
    UserDefaults::Standard().Open(std::string());
    AccelResetFilter();
    std::vector<HeadlessFrame> small;
    for (const HeadlessFrame &f : shell.Frames()) small.push_back(Shrink(f));
    return small;
}

std::vector<HeadlessFrame> PlayLooking(Recording recording, const std::function<void(ShellHeadless &, int pass)> &look) {
    // Copied out before recording.more is replaced; calling recording.more from inside the new
    // function would make it call itself without end.
    const std::function<void(ShellHeadless &)> more = recording.more;
    recording.more = [&](ShellHeadless &shell) {
        if (more) more(shell);
        shell.SetPassHook([&](int pass) { look(shell, pass); });
    };
    // A termination asked for by an earlier play must not end this one, nor this one's the next.
    RequestShellTermination(false);
    std::vector<HeadlessFrame> frames = PlayRecording(recording);
    RequestShellTermination(false);
    return frames;
}

}  // namespace testkit
