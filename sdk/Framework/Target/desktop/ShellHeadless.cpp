/*
 * Runs a game without a window, pass by pass, feeding it recorded or random input and keeping
 * chosen frames. Two threads take turns at a gate: the game thread stops in BeforeGamePass, while
 * Run waits for it there, delivers the pass's inputs, advances the clock by a fixed step and
 * grants one pass. The counters behind the gate, the accelerometer delegate and the kept frames
 * are guarded by mMutex. Inputs and captures are meant to be queued before Run; when it ends, the
 * gate is opened for good so that the game thread can finish.
 */
#include "Target/desktop/ShellHeadless.h"

#include <cstdlib>

#include <png.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "Target/desktop/DesktopUrl.h"
#include "Target/desktop/GlExtensions.h"
#include "Target/desktop/ShellSignals.h"
#include "Util/Log.h"

ShellHeadless::ShellHeadless() : mSurface(*this) {}

ShellHeadless::~ShellHeadless() = default;

namespace {

// x, y and z carry whatever the kind needs and Deliver unpacks them again: a seed travels in x, a
// key as its code in x and 1 or 0 in y, a mouse phase in z. A double holds each 32-bit unsigned
// value exactly, so a seed survives the trip.
ShellHeadless::Input MakeInput(ShellHeadless::Input::Kind kind, double x = 0, double y = 0, double z = 0) {
    ShellHeadless::Input input;
    input.kind = kind;
    input.x = x;
    input.y = y;
    input.z = z;
    return input;
}

}  // namespace

// Passes count from 0, and an input is delivered just before its pass is granted. One queued for a
// pass the run doesn't reach is never delivered.
void ShellHeadless::AddTouches(int pass, ShellTouchCall call, const ShellTouchEvent &event) {
    Input input = MakeInput(Input::kTouches);
    input.call = call;
    input.touches = event;
    mInputs.insert(std::make_pair(pass, input));
}

void ShellHeadless::AddTilt(int pass, double x, double y, double z) {
    mInputs.insert(std::make_pair(pass, MakeInput(Input::kTilt, x, y, z)));
}

void ShellHeadless::AddResignActive(int pass) { mInputs.insert(std::make_pair(pass, MakeInput(Input::kResign))); }

void ShellHeadless::AddBecomeActive(int pass) {
    mInputs.insert(std::make_pair(pass, MakeInput(Input::kBecomeActive)));
}

void ShellHeadless::AddMemoryWarning(int pass) {
    mInputs.insert(std::make_pair(pass, MakeInput(Input::kMemoryWarning)));
}

void ShellHeadless::AddRandomSeed(int pass, unsigned int seed) {
    mInputs.insert(std::make_pair(pass, MakeInput(Input::kSeed, double(seed))));
}

void ShellHeadless::AddKey(int pass, DesktopKey key, bool down) {
    mInputs.insert(std::make_pair(pass, MakeInput(Input::kKey, double(key), down ? 1.0 : 0.0)));
    // Makes Run sample mControls from the first pass on, not just from the pass of this key.
    mControlsUsed = true;
}

void ShellHeadless::AddMouseAim(int pass, float dx, float dy) {
    mInputs.insert(std::make_pair(pass, MakeInput(Input::kMouseAim, dx, dy)));
    mControlsUsed = true;
}

void ShellHeadless::AddMouse(int pass, float x, float y, int phase) {
    mInputs.insert(std::make_pair(pass, MakeInput(Input::kMouse, x, y, phase)));
    mControlsUsed = true;
}

// The call runs on Run's thread while the game thread is held at the gate, so it must not wait for
// the game to make progress.
void ShellHeadless::AddCall(int pass, const std::function<void()> &call) {
    Input input = MakeInput(Input::kCall);
    input.function = call;
    mInputs.insert(std::make_pair(pass, input));
}

// Present searches this list on the game thread without the lock. It may therefore change only
// before the launch or while that thread waits at the gate, as Run does for the last frame.
void ShellHeadless::CaptureFrame(int pass) { mCaptures.push_back(pass); }

void ShellHeadless::SetRandomInput(unsigned int seed) {
    // Starts from a fresh player, so no finger, tilt or absence is carried over from an earlier
    // seed and the same seed gives the same inputs.
    mRandom = RandomPlayer();
    mRandom.on = true;
    mRandom.engine.seed(seed);
}

namespace {

// Keeps a random player's taps from reaching the browser.
class PrintingUrlOpener : public DesktopUrlOpener {
public:
    void Open(const std::string &address) override { LogPrintf("headless: not opening '%s'\n", address.c_str()); }
};

// One input of the random player; it carries no function to call.
ShellHeadless::Input Made(ShellHeadless::Input::Kind kind, ShellTouchCall call = kShellTouchesBegan,
                          const ShellTouchEvent &touches = ShellTouchEvent(), double x = 0, double y = 0,
                          double z = 0) {
    ShellHeadless::Input input;
    input.kind = kind;
    input.call = call;
    input.touches = touches;
    input.x = x;
    input.y = y;
    input.z = z;
    return input;
}

ShellTouchEvent OneTouch(const ShellTouch &touch) {
    ShellTouchEvent event;
    event.touches.push_back(touch);
    event.changed = 1;
    return event;
}

}  // namespace

// Plays one pass of the random player; what must last from pass to pass (finger, drag, tilt, time
// away) lives in mRandom. Each decision draws from the one engine, so adding, removing or
// reordering a draw changes the whole sequence that follows for a given seed.
void ShellHeadless::DeliverRandom(ShellDelegate &delegate) {
    RandomPlayer &r = mRandom;
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    auto chance = [&](float p) { return unit(r.engine) < p; };
    // Ends the touch where the finger last was. fingerPasses is zeroed here too because a cancel
    // can come while passes are still left.
    auto lift = [&](ShellTouchCall call) {
        r.finger.phase = call == kShellTouchesCancelled ? 4 : 3;
        Deliver(delegate, Made(Input::kTouches, call, OneTouch(r.finger)));
        r.fingerPasses = 0;
    };

    if (r.awayPasses > 0) {
        // The pass that brings the game back delivers nothing else. If awayPasses was set to 46 on
        // pass 10, the game becomes active again on pass 56.
        if (--r.awayPasses == 0) Deliver(delegate, Made(Input::kBecomeActive));
        return;  // out of focus: no touches and no tilt reach the game
    }
    if (chance(1.0f / 1500.0f)) {
        // A finger down when focus goes is cancelled, as a device does.
        if (r.fingerPasses > 0) lift(kShellTouchesCancelled);
        Deliver(delegate, Made(Input::kResign));
        r.awayPasses = 1 + int(unit(r.engine) * 90.0f);
        return;
    }
    if (chance(1.0f / 1500.0f))
        Deliver(delegate, Made(Input::kMemoryWarning));

    // Touches in landscape points, anywhere on the 480 x 320 screen and now and then just off it.
    if (r.fingerPasses > 0) {
        // Counted down before the move, so a touch set to n passes ends n passes after it began,
        // with n - 1 moves in between if it is a drag.
        if (--r.fingerPasses == 0) {
            lift(kShellTouchesEnded);
        } else if (r.dragX != 0.0f || r.dragY != 0.0f) {
            // A drag may run off the screen's edge a little, as a mouse leaves the window.
            r.finger.x = std::max(-10.0f, std::min(490.0f, r.finger.x + r.dragX));
            r.finger.y = std::max(-10.0f, std::min(330.0f, r.finger.y + r.dragY));
            r.finger.phase = 1;
            Deliver(delegate, Made(Input::kTouches, kShellTouchesMoved, OneTouch(r.finger)));
        }
    } else if (chance(1.0f / 8.0f)) {
        // Covers -10 to 490 across and -10 to 330 down, the same limits that clamp a drag.
        r.finger.x = -10.0f + unit(r.engine) * 500.0f;
        r.finger.y = -10.0f + unit(r.engine) * 340.0f;
        r.finger.phase = 0;
        const bool drag = chance(0.3f);
        // A drag lasts 2 to 41 passes, so it has at least one move before it ends; a tap lasts 1
        // to 3. The drag's step, up to 15 points each way per pass, is drawn once and kept, which
        // makes its path straight.
        r.fingerPasses = drag ? 2 + int(unit(r.engine) * 40.0f) : 1 + int(unit(r.engine) * 3.0f);
        r.dragX = drag ? (unit(r.engine) - 0.5f) * 30.0f : 0.0f;
        r.dragY = drag ? (unit(r.engine) - 0.5f) * 30.0f : 0.0f;
        Deliver(delegate, Made(Input::kTouches, kShellTouchesBegan, OneTouch(r.finger)));
    }

    // Tilt wanders about the device held upright; now and then a shake, well over 2 g.
    if (chance(1.0f / 400.0f)) {
        const double sign = chance(0.5f) ? 1.0 : -1.0;
        // The length is sqrt(6.25 + 2.25 + 1), about 3.1. tiltX and tiltY are left as they were,
        // so the next pass carries on from the tilt before the shake.
        Deliver(delegate, Made(Input::kTilt, kShellTouchesBegan, ShellTouchEvent(), 2.5 * sign, 1.5, -1.0));
        return;
    }
    // Each axis moves by at most 0.05 per pass and stays within -1 to 1.
    r.tiltX = std::max(-1.0, std::min(1.0, r.tiltX + (unit(r.engine) - 0.5) * 0.1));
    r.tiltY = std::max(-1.0, std::min(1.0, r.tiltY + (unit(r.engine) - 0.5) * 0.1));
    // With tiltX = 0.6 and tiltY = 0, z is -sqrt(0.82), about -0.91. With both at their limit the
    // difference is 0, and the max keeps rounding from handing sqrt a negative number.
    const double z = -std::sqrt(std::max(0.0, 1.0 - r.tiltX * r.tiltX * 0.5 - r.tiltY * r.tiltY * 0.5));
    Deliver(delegate, Made(Input::kTilt, kShellTouchesBegan, ShellTouchEvent(), r.tiltX, r.tiltY, z));
}

void ShellHeadless::SetAccelerometerDelegate(ShellDelegate *delegate, double) {
    std::lock_guard<std::mutex> lock(mMutex);
    mAccelDelegate = delegate;
    // Counts attachments, not detachments: passing null clears the delegate and leaves the count
    // alone.
    if (delegate) ++mAccelAttachCount;
}

bool ShellHeadless::AccelerometerAttached() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mAccelDelegate != nullptr;
}

int ShellHeadless::AccelerometerAttachCount() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mAccelAttachCount;
}

// The game thread's side of the gate. The arrival is announced before the wait, because
// WaitForGate takes it as the sign that the previous pass is over and the game is standing still.
void ShellHeadless::BeforeGamePass() {
    std::unique_lock<std::mutex> lock(mMutex);
    ++mArrivals;
    mCv.notify_all();
    mCv.wait(lock, [this] { return mGranted > 0 || mFreeRun; });
    // Grants are used up before free running is considered, so a pass granted just before the gate
    // opened still gets its number. That number matches Run's loop index, as both start at 0 and
    // go up by one per grant.
    if (mGranted > 0) {
        --mGranted;
        mCurrentPass = mPassesRun++;
    } else {
        // Passes after the recording have no number; Present and DrawsGamePass take -1 to mean
        // that nothing is to be kept.
        mCurrentPass = -1;
    }
}

bool ShellHeadless::DrawsGamePass() const {
    if (mDrawEvery <= 1) return true;
    std::lock_guard<std::mutex> lock(mMutex);
    // Past the recording nothing is looked at.
    if (mCurrentPass < 0) return false;
    // With mDrawEvery = 10, passes 0, 10, 20 and so on are drawn, and pass 25 as well if its frame
    // is to be captured.
    return mCurrentPass % mDrawEvery == 0 ||
           std::find(mCaptures.begin(), mCaptures.end(), mCurrentPass) != mCaptures.end();
}

// arrivals is a running total: the game thread's arrival number p + 1 means that p passes are
// complete. Answers false when the thread has finished or the process was told to end.
bool ShellHeadless::WaitForGate(ShellDelegate &delegate, int arrivals) {
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;) {
        if (mArrivals >= arrivals) return true;
        // A game thread held in a step never arrives: told to end, the run
        // ends without it.
        if (delegate.GameThreadFinished() || ShellTerminationRequested()) return false;
        // The thread's end is not signalled through this mutex: look again shortly.
        mCv.wait_for(lock, std::chrono::milliseconds(5));
    }
}

// Called on Run's thread with mMutex free, since the game may call back into the shell from here.
void ShellHeadless::Deliver(ShellDelegate &delegate, const Input &input) {
    switch (input.kind) {
    case Input::kTouches:
        delegate.Touches(input.call, input.touches);
        break;
    case Input::kTilt: {
        ShellDelegate *target;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            // Copied out and the lock dropped before the call: a delegate that changes its
            // accelerometer from inside the callback would otherwise deadlock on mMutex.
            target = mAccelDelegate;
        }
        // Nobody listening to the accelerometer: the sample is lost, as on a device.
        if (target) target->Accelerometer(input.x, input.y, input.z);
        break;
    }
    case Input::kResign:
        delegate.ApplicationWillResignActive();
        break;
    case Input::kBecomeActive:
        delegate.ApplicationDidBecomeActive();
        break;
    case Input::kMemoryWarning:
        delegate.ApplicationDidReceiveMemoryWarning();
        break;
    case Input::kSeed:
        // The game thread waits at the gate meanwhile: nothing else draws numbers.
        srand(unsigned(input.x));
        break;
    case Input::kKey:
        mControls.Key(delegate, DesktopKey(int(input.x)), input.y != 0.0);
        break;
    case Input::kMouseAim:
        mControls.MouseAim(delegate, float(input.x), float(input.y));
        break;
    case Input::kMouse:
        mControls.Touch(delegate, DesktopControls::kMouseTouchId, float(input.x), float(input.y), int(input.z));
        break;
    case Input::kCall:
        if (input.function) input.function();
        break;
    }
}

void ShellHeadless::SampleControls(ShellDelegate &delegate) {
    const double intervalMs = 20.0;
    ShellDelegate *target;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        target = mAccelDelegate;
    }
    // Samples come every 20 ms of game time whatever the pass length, and the remainder is carried
    // over. With passes of 16 ms the first gives none, the second reaches 32, gives one and leaves
    // 12.
    for (mControlMs += mPassMs; mControlMs >= intervalMs; mControlMs -= intervalMs)
        mControls.Sample(delegate, target, intervalMs / 1000.0);
}

int ShellHeadless::Run(ShellDelegate &delegate) {
    mControls = DesktopControls();
    mControlMs = 0.0;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Reset before the launch below, while no game thread of this run is counting yet. The
        // queued inputs are not cleared, so another Run plays them again.
        mArrivals = mGranted = mPassesRun = mPresents = 0;
        mFreeRun = false;
        mFrames.clear();
    }
    DesktopClockSource *previousClock = SetDesktopClockSource(&mClock);
    PrintingUrlOpener printingOpener;
    // printingOpener lives on this stack frame, so the previous opener must be back in place
    // before Run returns.
    DesktopUrlOpener *previousOpener = mRandom.on ? SetDesktopUrlOpener(&printingOpener) : nullptr;
    // Before the game thread starts: it reads the list when it draws.
    if (mCaptureLast) mCaptures.push_back(mPasses - 1);
    delegate.ApplicationDidFinishLaunching();

    const auto started = std::chrono::steady_clock::now();
    // A copy, because the time limit below may shorten this run without changing mPasses for the
    // next.
    int passes = mPasses;
    bool ranThrough = true;
    bool toldToEnd = false;
    for (int pass = 0; pass < passes; ++pass) {
        // Told to end: as if the recording were over.
        if ((toldToEnd = ShellTerminationRequested())) break;
        if (!WaitForGate(delegate, pass + 1)) {
            // Being told to end counts as a normal finish; a game thread that ended by itself
            // before its passes were done makes Run answer 1.
            if (!(toldToEnd = ShellTerminationRequested())) ranThrough = false;
            break;
        }
        // The game thread waits at the gate: the inputs and the clock are ours.
        if (mPassHook) mPassHook(pass);
        auto range = mInputs.equal_range(pass);
        for (auto it = range.first; it != range.second; ++it) Deliver(delegate, it->second);
        if (mControlsUsed) SampleControls(delegate);
        if (mRandom.on) DeliverRandom(delegate);
        // The wall clock is looked at on every 32nd pass, from pass 0, so a run may go over its
        // limit by up to 32 passes. At least one pass is played even with a tiny limit.
        if (mTimeLimitSeconds > 0.0 && (pass & 31) == 0 &&
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() >= mTimeLimitSeconds) {
            passes = pass + 1;  // this pass is the last
            if (mCaptureLast) mCaptures.push_back(pass);
        }
        // Moves before the grant, so the pass already sees the new time. The step depends on
        // mPassMs alone, not on how long the pass takes: 16.5 gives 16500000 ticks.
        mClock.ticks += uint64_t(mPassMs * 1000000.0);
        std::lock_guard<std::mutex> lock(mMutex);
        ++mGranted;
        mCv.notify_all();
    }
    // The last pass is over only when the thread is back at the gate: 100 passes need 101
    // arrivals. Without this wait its frame might not have been kept yet.
    if (ranThrough && !toldToEnd && !WaitForGate(delegate, passes + 1) && !ShellTerminationRequested())
        ranThrough = false;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Comes before ApplicationWillTerminate: a game thread still waiting for a grant would
        // otherwise stay at the gate and could not end.
        mFreeRun = true;
        mCv.notify_all();
    }
    delegate.ApplicationWillTerminate();
    // The opener and the clock are put back only after the game has been told to terminate, as it
    // may still use them on its way out.
    if (mRandom.on) SetDesktopUrlOpener(previousOpener);
    SetDesktopClockSource(previousClock);
    std::lock_guard<std::mutex> lock(mMutex);
    std::sort(mFrames.begin(), mFrames.end(),
              [](const HeadlessFrame &a, const HeadlessFrame &b) { return a.pass < b.pass; });
    return ranThrough ? 0 : 1;
}

// Runs for each presented frame and reads it back when its pass is captured or a frame hook is
// set. A pass that presents twice is kept as two frames.
void ShellHeadless::CapturingSurface::Present(unsigned int frameBuffer, int rotationDegrees) {
    GfxSurfaceHeadless::Present(frameBuffer, rotationDegrees);
    int pass;
    {
        std::lock_guard<std::mutex> lock(mOwner.mMutex);
        ++mOwner.mPresents;
        pass = mOwner.mCurrentPass;
    }
    if (pass < 0) return;
    const bool captured = std::find(mOwner.mCaptures.begin(), mOwner.mCaptures.end(), pass) != mOwner.mCaptures.end();
    if (!captured && !mOwner.mFrameHook) return;
    const int w = Width(), h = Height();
    std::vector<uint8_t> portrait(size_t(w) * size_t(h) * 4);
    // glReadPixels reads whichever framebuffer is bound, so the frame's own is bound explicitly
    // after the base class's Present.
    glext::BindFramebufferOES(GL_FRAMEBUFFER_OES, frameBuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, portrait.data());

    // Turned back by the rotation the frame was drawn with, as the window shows it.
    HeadlessFrame frame;
    frame.pass = pass;
    const bool sideways = rotationDegrees % 180 != 0;
    frame.width = sideways ? h : w;
    frame.height = sideways ? w : h;
    frame.rgba.resize(portrait.size());
    for (int py = 0; py < h; ++py) {
        for (int px = 0; px < w; ++px) {
            int lx, ly;  // upright, origin bottom left
            // With a 320 x 480 frame turned by 90, pixel (0, 0) goes to lx = 0, ly = 319 and thus
            // to row 0, the top left corner. Turned by -90 it goes to lx = 479, ly = 0, the bottom
            // right corner.
            if (rotationDegrees > 0) {
                lx = py;
                ly = w - 1 - px;
            } else if (rotationDegrees < 0) {
                lx = h - 1 - py;
                ly = px;
            } else {
                lx = px;
                ly = py;
            }
            const int row = frame.height - 1 - ly;  // top row first
            const uint8_t *src = &portrait[(size_t(py) * w + px) * 4];
            std::copy(src, src + 4, &frame.rgba[(size_t(row) * frame.width + lx) * 4]);
        }
    }
    // Before the move below, which would leave the frame empty, and outside the lock, so the hook
    // may call shell methods that take mMutex.
    if (mOwner.mFrameHook) mOwner.mFrameHook(frame);
    if (!captured) return;
    std::lock_guard<std::mutex> lock(mOwner.mMutex);
    mOwner.mFrames.push_back(std::move(frame));
}

bool WriteFramePng(const std::string &path, const HeadlessFrame &frame) {
    // Checked up front because libpng is given just a pointer and would read past a buffer smaller
    // than the stated size.
    if (frame.width <= 0 || frame.height <= 0 || frame.rgba.size() != size_t(frame.width) * frame.height * 4) {
        LogPrintf("ERROR: no frame to write to '%s'\n", path.c_str());
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(frame.width);
    image.height = png_uint_32(frame.height);
    image.format = PNG_FORMAT_RGBA;
    // Written under a temporary name and renamed once complete, so a failed write leaves no
    // half-finished PNG at path.
    const std::string temp = path + ".tmp";
    // The row stride of 0 tells libpng that the rows are tightly packed, top row first, which is
    // how Present lays them out.
    if (!png_image_write_to_file(&image, temp.c_str(), 0, frame.rgba.data(), 0, nullptr)) {
        LogPrintf("ERROR: cannot write the PNG '%s' (%s)\n", path.c_str(), image.message);
        std::remove(temp.c_str());
        return false;
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        LogPrintf("ERROR: cannot write the PNG '%s'\n", path.c_str());
        std::remove(temp.c_str());
        return false;
    }
    return true;
}
