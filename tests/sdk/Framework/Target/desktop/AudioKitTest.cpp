#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <thread>

#include "Target/desktop/AudioKit.h"
#include "kit/LogCapture.h"
#include "kit/ScopedEnv.h"
#include "kit/SteppedClock.h"
#include "kit/SoundFiles.h"
#include "kit/TempDir.h"

using namespace audiokit;

namespace {

// What the ear is promised: nothing at full scale, peaks bent under -1 dBFS,
// a mix under -3 dBFS passed as it is.
const int kFullScale = 32767;
const int kMinusOneDb = 29203;    // 32767 x 10^(-1/20)
const int kMinusThreeDb = 23197;  // 32767 x 10^(-3/20)

bool Finished(const Event &e) {
    unsigned state = 0;
    return e.GetState(state) != kOk || !(state & kStateChannelsActive);
}

class AudioKitTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = dir.Path() + "/";
        testkit::WriteSoundFiles(folder);
    }
    // The kit as the sound module sets it up, without a device.
    void Start() {
        ASSERT_EQ(kOk, kit.SetSoftwareFormat(22050, 16, 2, 0));
        ASSERT_EQ(kOk, kit.Init(32, kInit3DRightHanded | kInitVirtualVoices, kOutputNone));
        ASSERT_EQ(kOk, kit.SetMediaPath(folder.c_str()));
        ASSERT_EQ(kOk, kit.Load("tolvane.fev", &project));
    }
    Event Play(const char *path, Vector3 at = Vector3()) {
        Event e;
        EXPECT_EQ(kOk, kit.GetEvent(path, 0, e)) << path;
        e.Set3DAttributes(&at, nullptr, nullptr);
        EXPECT_EQ(kOk, e.Start());
        return e;
    }
    std::vector<int16_t> Render(size_t frames) {
        std::vector<int16_t> out(frames * 2);
        kit.Render(out.data(), frames);
        return out;
    }
    // Root mean square of one channel.
    static double Rms(const std::vector<int16_t> &pcm, int channel) {
        double sum = 0;
        for (size_t i = size_t(channel); i < pcm.size(); i += 2) sum += double(pcm[i]) * pcm[i];
        return std::sqrt(sum / double(pcm.size() / 2));
    }
    EventCategory *Category(const char *name) {
        EventCategory *c = nullptr;
        EXPECT_EQ(kOk, kit.GetCategory(name, &c));
        return c;
    }

    testkit::TempDir dir;
    std::string folder;
    EventSystem kit;
    EventProject *project = nullptr;
};

// Real time: the device's thread or the silent clock plays the sound out.
void WaitUntilFinished(EventSystem &kit, const Event &e) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!Finished(e) && std::chrono::steady_clock::now() < deadline) {
        kit.Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

TEST_F(AudioKitTest, LookupsAnswerTheirCodes) {
    Event e;
    EXPECT_EQ(kErrNotInitialized, kit.GetEvent("tolvane/UI/Click", 0, e));
    EXPECT_FALSE(e);
    ASSERT_EQ(kOk, kit.Init(32, kInit3DRightHanded | kInitVirtualVoices, kOutputNone));
    ASSERT_EQ(kOk, kit.SetMediaPath(folder.c_str()));
    EXPECT_EQ(kErrProjectNotFound, kit.GetEvent("tolvane/UI/Click", 0, e));
    ASSERT_EQ(kOk, kit.Load("tolvane.fev", &project));
    ASSERT_NE(nullptr, project);
    EXPECT_EQ("tolvane", project->Name());
    EXPECT_EQ(kErrNotFound, kit.GetEvent("tolvane/UI/Nothing", 0, e));
    EXPECT_EQ(kErrNotFound, kit.GetEvent("tolvane/UI", 0, e));
    EXPECT_EQ(kErrNotFound, kit.GetEvent("tolvane", 0, e));
    EXPECT_EQ(kErrProjectNotFound, kit.GetEvent("other/UI/Click", 0, e));
    EXPECT_FALSE(e);
    EXPECT_EQ(kOk, kit.GetEvent("tolvane/UI/Click", 0, e));
    EXPECT_TRUE(e);
    EventCategory *c = nullptr;
    EXPECT_EQ(kErrNotFound, kit.GetCategory("nobody", &c));
    EXPECT_EQ(kOk, kit.GetCategory("Game", &c));
    EXPECT_EQ(kErrInvalidParam, kit.Set3DListenerAttributes(1, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(kErrFileNotFound, kit.Load("missing.fev", nullptr));
}

// Listener 0 at the origin looking down -Z with +Y up: +X is to the right.
TEST_F(AudioKitTest, ThreeDEventsPanAroundTheListener) {
    Start();
    Vector3 origin, forward(0, 0, -1), up(0, 1, 0);
    ASSERT_EQ(kOk, kit.Set3DListenerAttributes(0, &origin, nullptr, &forward, &up));
    const double kHalfPi = 1.5707963267948966;
    struct Case {
        Vector3 at;
        double pan;  // -1 left .. +1 right
    } cases[] = {
        {Vector3(3, 0, -3), std::sqrt(0.5)},
        {Vector3(-3, 0, -3), -std::sqrt(0.5)},
        {Vector3(4, 0, 0), 1.0},
        {Vector3(0, 0, -4), 0.0},
        {Vector3(0, 0, 4), 0.0},
        {Vector3(-1, 2, 2), -1.0 / 3.0},
    };
    for (const Case &c : cases) {
        Event e = Play("tolvane/Weapons/Hum", c.at);
        std::vector<int16_t> pcm = Render(2205);
        e.Stop(true);
        // Equal-power pan of a level of 0.5 within the full-volume distance.
        double angle = (c.pan + 1.0) * kHalfPi / 2.0;
        EXPECT_NEAR(16384 * std::cos(angle), Rms(pcm, 0), 2.0) << c.at.x << "," << c.at.z;
        EXPECT_NEAR(16384 * std::sin(angle), Rms(pcm, 1), 2.0) << c.at.x << "," << c.at.z;
    }
    // Turning the listener round swaps the sides.
    Vector3 back(0, 0, 1);
    ASSERT_EQ(kOk, kit.Set3DListenerAttributes(0, &origin, nullptr, &back, &up));
    Event e = Play("tolvane/Weapons/Hum", Vector3(4, 0, 0));
    std::vector<int16_t> pcm = Render(1000);
    EXPECT_NEAR(16384, Rms(pcm, 0), 2.0);
    EXPECT_NEAR(0, Rms(pcm, 1), 2.0);
    e.Stop(true);
    // Farther away is quieter, by 1/distance past the full-volume distance.
    Play("tolvane/Weapons/Hum", Vector3(0, 0, -4 * EventSystem::kMinDistance));
    pcm = Render(1000);
    EXPECT_NEAR(16384 * std::sqrt(0.5) / 4, Rms(pcm, 0), 2.0);
}

TEST_F(AudioKitTest, SoundsEndLoopsGoOnAndStopsFade) {
    Start();
    Event click = Play("tolvane/UI/Click");
    Event theme = Play("tolvane/Music/Theme");
    std::vector<int16_t> pcm = Render(99);
    EXPECT_FALSE(Finished(click));
    // Two levels of 0.5: bent under -1 dBFS, not clamped at full scale.
    EXPECT_GT(pcm[0], 16384);
    EXPECT_LE(pcm[0], kMinusOneDb);
    Render(2);
    EXPECT_TRUE(Finished(click));
    Render(22050);
    EXPECT_FALSE(Finished(theme));
    EXPECT_EQ(kOk, theme.Stop(false));
    Render(22050 * EventSystem::kFadeOutMs / 1000 - 1);
    EXPECT_FALSE(Finished(theme));
    pcm = Render(2);
    EXPECT_TRUE(Finished(theme));
    EXPECT_EQ(0, pcm[2]);
}

// An instance's own volume scales it, glides over playback time (not while
// paused) and goes back to full at the next start.
TEST_F(AudioKitTest, AnInstancesVolumeScalesAndGlides) {
    Start();
    Event theme = Play("tolvane/Music/Theme");
    float volume = 0.0f;
    ASSERT_EQ(kOk, theme.GetVolume(volume));
    EXPECT_EQ(1.0f, volume);
    ASSERT_EQ(kOk, theme.SetVolume(0.25f, 0.0f));
    EXPECT_NEAR(16384 * 0.25, Rms(Render(200), 0), 2.0);
    // Out of range is held to 0..1; non-finite is refused and changes nothing.
    theme.SetVolume(7.0f, 0.0f);
    EXPECT_NEAR(16384, Rms(Render(200), 0), 2.0);
    EXPECT_EQ(kErrInvalidParam, theme.SetVolume(std::nanf(""), 0.0f));
    EXPECT_EQ(kErrInvalidParam, theme.SetVolume(0.5f, INFINITY));
    theme.GetVolume(volume);
    EXPECT_EQ(1.0f, volume);

    // Down to 0 over a tenth of a second: halfway after half of it.
    theme.SetVolume(0.0f, 0.1f);
    Render(1102);
    theme.GetVolume(volume);
    EXPECT_NEAR(0.5f, volume, 0.01f);
    theme.SetPaused(true);
    Render(5000);
    theme.GetVolume(volume);
    EXPECT_NEAR(0.5f, volume, 0.01f) << "a paused sound does not glide";
    theme.SetPaused(false);
    Render(1200);
    theme.GetVolume(volume);
    EXPECT_EQ(0.0f, volume);
    EXPECT_EQ(0, Rms(Render(100), 0));
    EXPECT_FALSE(Finished(theme)) << "silent, it plays on";
    theme.Start();
    theme.GetVolume(volume);
    EXPECT_EQ(1.0f, volume);
    EXPECT_EQ(kErrInvalidHandle, Event().SetVolume(1.0f, 0.0f));
}

// A loop told to stop looping ends at the end of the pass it is in; told to
// loop again before then, it goes on. A one-shot never loops.
TEST_F(AudioKitTest, ALoopEndsAtTheEndOfItsPass) {
    Start();
    Event theme = Play("tolvane/Music/Theme");
    Render(1000);
    ASSERT_EQ(kOk, theme.SetLooping(false));
    Render(1204);
    EXPECT_FALSE(Finished(theme));
    Render(2);
    EXPECT_TRUE(Finished(theme)) << "the pass of 2205 frames is over";

    theme = Play("tolvane/Music/Theme");
    theme.SetLooping(false);
    theme.SetLooping(true);
    Render(22050);
    EXPECT_FALSE(Finished(theme));

    Event click = Play("tolvane/UI/Click");
    click.SetLooping(true);
    Render(101);
    EXPECT_TRUE(Finished(click));
}

TEST_F(AudioKitTest, PausingStopsTheClockOfAnEvent) {
    Start();
    Event click = Play("tolvane/UI/Click");
    ASSERT_EQ(kOk, click.SetPaused(true));
    std::vector<int16_t> pcm = Render(500);
    EXPECT_EQ(0, Rms(pcm, 0));
    EXPECT_FALSE(Finished(click));
    click.SetPaused(false);
    Render(500);
    EXPECT_TRUE(Finished(click));
}

TEST_F(AudioKitTest, CategoriesPauseMuteAndStopTheirTree) {
    Start();
    const size_t pauseFade = 22050 * EventSystem::kPauseFadeMs / 1000;
    const size_t stopFade = 22050 * EventSystem::kFadeOutMs / 1000;
    Event hum = Play("tolvane/Weapons/Hum");  // looping, in Game
    Render(10);
    Event sting = Play("tolvane/Music/Sting");
    ASSERT_EQ(kOk, Category("Game")->SetPaused(true));
    Render(pauseFade + 500);
    EXPECT_FALSE(Finished(hum)) << "Game is paused";
    EXPECT_TRUE(Finished(sting)) << "music plays on";
    EXPECT_EQ(0, Rms(Render(100), 0)) << "held, silent";
    // Started under the pause, it waits silent for the resume.
    Event pain = Play("tolvane/Player/Pain");
    Render(500);
    EXPECT_FALSE(Finished(pain));
    Category("Game")->SetPaused(false);
    Render(pauseFade + 500);
    EXPECT_TRUE(Finished(pain));
    EXPECT_GT(Rms(Render(100), 0), 0);
    hum.Stop(true);

    // Pausing master pauses everything below it.
    Event theme = Play("tolvane/Music/Theme");
    Category("master")->SetPaused(true);
    Render(pauseFade + 10);
    EXPECT_EQ(0, Rms(Render(100), 0));
    Category("master")->SetPaused(false);
    Render(pauseFade + 10);
    // Muted events play on unheard.
    Category("music")->SetMute(true);
    EXPECT_EQ(0, Rms(Render(100), 0));
    EXPECT_FALSE(Finished(theme));
    bool muted = false;
    Category("music")->GetMute(muted);
    EXPECT_TRUE(muted);

    // A stop of all fades out those heard, as a stop that is not immediate;
    // one not begun yet stops at once.
    Event unheard = Play("tolvane/Weapons/Hum");
    Category("Game")->StopAllEvents();
    EXPECT_TRUE(Finished(unheard));
    Event loop = Play("tolvane/Weapons/Hum");
    Render(100);
    Category("Game")->StopAllEvents();
    EXPECT_FALSE(Finished(loop));
    Render(stopFade + 1);
    EXPECT_TRUE(Finished(loop));
    EXPECT_FALSE(Finished(theme));
    Category("master")->StopAllEvents();
    Render(stopFade + 1);
    EXPECT_TRUE(Finished(theme));
    // Held under a pause, unheard, an event stops at once.
    Event held = Play("tolvane/Weapons/Hum");
    Render(100);
    Category("Game")->SetPaused(true);
    Render(pauseFade + 10);
    Category("master")->StopAllEvents();
    EXPECT_TRUE(Finished(held));
    Category("Game")->SetPaused(false);
}

// No stop a player hears is a cut: a category's pause, its resume and a stop
// of all its events change the level gradually, sample by sample, to silence
// (or from it), where a cut would jump by the tone's whole height.
TEST_F(AudioKitTest, PausesResumesAndStopsOfAllFadeInsteadOfCutting) {
    Start();
    const size_t pauseFade = 22050 * EventSystem::kPauseFadeMs / 1000;
    const size_t stopFade = 22050 * EventSystem::kFadeOutMs / 1000;
    // The largest jump from one sample to the next, the first included.
    auto largestStep = [](const std::vector<int16_t> &pcm, int16_t before) {
        int largest = 0;
        int last = before;
        for (size_t i = 0; i < pcm.size(); i += 2) {
            largest = std::max(largest, std::abs(int(pcm[i]) - last));
            last = pcm[i];
        }
        return largest;
    };
    Event theme = Play("tolvane/Music/Theme");  // a steady tone, looping
    std::vector<int16_t> steady = Render(200);
    const int16_t level = steady.back();
    ASSERT_GT(level, 8000);
    const int smooth = level / 20;
    struct Step {
        const char *what;
        std::function<void()> act;
        size_t fade;
    } steps[] = {
        {"pause", [&] { Category("music")->SetPaused(true); }, pauseFade},
        {"resume", [&] { Category("music")->SetPaused(false); }, pauseFade},
        {"stop of all", [&] { Category("master")->StopAllEvents(); }, stopFade},
    };
    int16_t last = level;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        const std::vector<int16_t> pcm = Render(step.fade + 100);
        EXPECT_LT(largestStep(pcm, last), smooth);
        last = pcm[pcm.size() - 2];
    }
    EXPECT_TRUE(Finished(theme));
    EXPECT_EQ(last, 0);
}

// Voices that add up past full scale never reach it: the mix keeps under
// its ceiling, one gain for both channels keeps the sounds in proportion, a
// mix under the knee passes unchanged, and the gain comes back once the
// loud voices end. The tap hears what the device hears.
TEST_F(AudioKitTest, TheMixNeverReachesFullScaleAndKeepsItsSoundsInProportion) {
    Start();
    std::vector<int16_t> tapped;
    kit.SetTap([&tapped](const int16_t *frames, size_t count) { tapped.insert(tapped.end(), frames, frames + 2 * count); });
    Vector3 origin, forward(0, 0, -1), up(0, 1, 0);
    ASSERT_EQ(kOk, kit.Set3DListenerAttributes(0, &origin, nullptr, &forward, &up));
    // Eight hums hard left at full volume (0.5 each, 4 in all) and eight
    // shots hard right at twice the distance (0.25 each, 2 in all).
    const float near = EventSystem::kMinDistance, far = 2 * EventSystem::kMinDistance;
    std::vector<Event> voices;
    for (uint32_t i = 0; i < EventSystem::kInstancesPerEvent; ++i) {
        voices.push_back(Play("tolvane/Weapons/Hum", Vector3(-near, 0, 0)));
        voices.push_back(Play("tolvane/Weapons/Shot", Vector3(far, 0, 0)));
    }
    std::vector<int16_t> pcm = Render(4000);
    EXPECT_EQ(tapped, pcm);
    // Nothing at full scale; every peak at or under -1 dBFS.
    for (size_t i = 0; i < pcm.size(); ++i) {
        ASSERT_LT(std::abs(int(pcm[i])), kFullScale) << i;
        ASSERT_LE(std::abs(int(pcm[i])), kMinusOneDb) << i;
    }
    EXPECT_GT(pcm[0], kMinusThreeDb) << "the loud side stays loud";
    for (size_t f = 0; f < 4000; f += 500) EXPECT_NEAR(2.0, double(pcm[2 * f]) / pcm[2 * f + 1], 0.01) << f;
    // A single voice under the knee, once the envelope has fallen back, is
    // the sample as it is.
    for (Event &e : voices) e.Stop(true);
    Play("tolvane/Music/Theme");
    Render(22050 / 2);
    pcm = Render(100);
    EXPECT_EQ(16384, pcm[0]);
    EXPECT_EQ(16384, pcm[199]);
    kit.SetTap(EventSystem::Tap());
    Render(10);
    EXPECT_EQ(tapped.size(), 2u * (4000 + 22050 / 2 + 100));
}

// A fade of its own length: the track's half second, from the volume it has.
TEST_F(AudioKitTest, AFadeOutOfItsOwnLengthEndsTheSound) {
    Start();
    Event theme = Play("tolvane/Music/Theme");
    EXPECT_EQ(kErrInvalidParam, theme.FadeOut(std::nanf("")));
    ASSERT_EQ(kOk, theme.FadeOut(0.5f));
    // A stop asked for during the fade does not cut it short.
    theme.Stop(false);
    // Down by a straight line over 11025 frames.
    EXPECT_NEAR(16384 * 0.75, Render(2756)[2 * 2755], 4);
    EXPECT_NEAR(16384 * 0.5, Render(2756)[2 * 2755], 4);
    Render(5512);
    EXPECT_FALSE(Finished(theme));
    Render(2);
    EXPECT_TRUE(Finished(theme));
    EXPECT_EQ(kErrInvalidHandle, Event().FadeOut(1.0f));
}

// A bank read for an event's first use is let go once none of its events
// holds data, and read again when one is next asked for; a bank the game
// loaded at start stays.
TEST_F(AudioKitTest, ABankReadForItsEventsIsLetGoOnceTheirDataIsFreed) {
    Start();
    ASSERT_EQ(kOk, kit.LoadBank("Weapons.fsb"));
    EXPECT_EQ(kit.ResidentBanks(), std::vector<std::string>{"Weapons.fsb"});
    Event hall = Play("tolvane/Music/Hall");
    Event vault = Play("tolvane/Music/Vault");
    Play("tolvane/Weapons/Hum");
    EXPECT_EQ(kit.ResidentBanks(), (std::vector<std::string>{"MusicHall.fsb", "MusicVault.fsb", "Weapons.fsb"}));
    EventGroup *music = nullptr, *weapons = nullptr;
    ASSERT_EQ(kOk, project->GetGroup("Music", true, &music));
    ASSERT_EQ(kOk, project->GetGroup("Weapons", true, &weapons));
    EXPECT_EQ(kOk, music->FreeEventData(&hall, true));
    EXPECT_EQ(kOk, weapons->FreeEventData(nullptr, true));
    EXPECT_TRUE(Finished(hall));
    EXPECT_FALSE(Finished(vault));
    EXPECT_EQ(kit.ResidentBanks(), (std::vector<std::string>{"MusicVault.fsb", "Weapons.fsb"}));
    Render(1000);
    // Read again from the folder when asked for: gone from it, it is missing.
    std::remove((folder + "MusicHall.fsb").c_str());
    testkit::LogCapture log;
    Event e;
    EXPECT_EQ(kErrBankUnavailable, kit.GetEvent("tolvane/Music/Hall", 0, e));
    EXPECT_NE(std::string::npos, log.Text().find("'MusicHall.fsb' cannot be read (file missing)"));
    EXPECT_FALSE(Finished(Play("tolvane/Weapons/Hum")));
    music->FreeEventData(nullptr, true);
    EXPECT_EQ(kit.ResidentBanks(), std::vector<std::string>{"Weapons.fsb"});
    EXPECT_FALSE(Finished(Play("tolvane/Music/Vault")));
}

TEST_F(AudioKitTest, InstancesRunOutAndOldHandlesGoStale) {
    Start();
    std::vector<Event> hums;
    for (uint32_t i = 0; i < EventSystem::kInstancesPerEvent; ++i) hums.push_back(Play("tolvane/Weapons/Hum"));
    Event extra;
    EXPECT_EQ(kErrEventNoInstance, kit.GetEvent("tolvane/Weapons/Hum", 0, extra));
    EXPECT_FALSE(extra);
    // A stopped instance is handed out again; the old handle then refers to nothing.
    hums[3].Stop(true);
    Event again = Play("tolvane/Weapons/Hum");
    unsigned state;
    EXPECT_EQ(kErrInvalidHandle, hums[3].GetState(state));
    EXPECT_EQ(kErrInvalidHandle, hums[3].Stop(true));
    EXPECT_FALSE(Finished(again));
    EXPECT_EQ(kErrInvalidHandle, Event().Start());
}

TEST_F(AudioKitTest, OnlyTheLoudestVoicesAreHeard) {
    ASSERT_EQ(kOk, kit.Init(2, kInit3DRightHanded | kInitVirtualVoices, kOutputNone));
    kit.SetMediaPath(folder.c_str());
    ASSERT_EQ(kOk, kit.Load("tolvane.fev", &project));
    Vector3 far(0, 0, -100);
    Play("tolvane/Weapons/Hum");  // two near the listener
    Play("tolvane/Weapons/Hum");
    Event quiet = Play("tolvane/Weapons/Hum", far);
    std::vector<int16_t> pcm = Render(100);
    // Two voices at the listener, each 0.5 x 0.707 on either side.
    EXPECT_NEAR(2 * 16384 * std::sqrt(0.5), Rms(pcm, 0), 2.0);
    EXPECT_FALSE(Finished(quiet)) << "the quietest goes on as a virtual voice";
}

TEST_F(AudioKitTest, GroupsLoadAndFreeTheirEventsData) {
    Start();
    EventGroup *group = nullptr;
    EXPECT_EQ(kErrNotFound, project->GetGroup("Nothing", true, &group));
    ASSERT_EQ(kOk, project->GetGroup("Weapons", true, &group));
    EXPECT_EQ(kOk, group->LoadEventData());
    Event hum = Play("tolvane/Weapons/Hum");
    Event shot = Play("tolvane/Weapons/Shot");
    EventGroup *parent = nullptr;
    ASSERT_EQ(kOk, hum.GetParentGroup(parent));
    EXPECT_EQ(group, parent);
    EXPECT_EQ(kOk, group->FreeEventData(&hum, true));
    EXPECT_TRUE(Finished(hum));
    EXPECT_FALSE(Finished(shot));
    EXPECT_EQ(kOk, group->FreeEventData(nullptr, true));
    EXPECT_TRUE(Finished(shot));
    // Freed data comes back when the event is asked for again.
    Event again = Play("tolvane/Weapons/Shot");
    EXPECT_FALSE(Finished(again));
}

TEST_F(AudioKitTest, MissingAndDamagedBanksAreReportedAndTolerated) {
    std::remove((folder + "Player.fsb").c_str());
    std::ofstream(folder + "Monsters.fsb", std::ios::binary) << "TVSB garbage";
    Start();
    testkit::LogCapture log;
    Event e;
    EXPECT_EQ(kErrBankUnavailable, kit.GetEvent("tolvane/Player/Pain", 0, e));
    EXPECT_EQ(kErrBankUnavailable, kit.GetEvent("tolvane/Monsters/Growl", 0, e));
    EXPECT_EQ(kErrBankUnavailable, kit.GetEvent("tolvane/Player/Pain", 0, e));
    EXPECT_EQ("ERROR: sound bank 'Player.fsb' cannot be read (file missing); its sounds are silent\n"
              "ERROR: sound bank 'Monsters.fsb' is damaged (not a file of this kind); its sounds are silent\n",
              log.Text());
    // The other banks play.
    EXPECT_FALSE(Finished(Play("tolvane/UI/Click")));

    // A damaged bank handed over from memory is refused with a line.
    EventSystem other;
    other.Init(32, 0, kOutputNone);
    const char junk[] = "TVSB\1\0\0\0";
    EXPECT_EQ(kErrBadFormat, other.PreloadBank("Weapons.fsb", junk, sizeof junk));
    EXPECT_NE(std::string::npos, log.Text().find("sound bank 'Weapons.fsb' is damaged"));
}

TEST_F(AudioKitTest, ABankThatIsNotAFileIsNotRead) {
    std::remove((folder + "Player.fsb").c_str());
    ASSERT_EQ(0, mkdir((folder + "Player.fsb").c_str(), 0700));
    Start();
    testkit::LogCapture log;
    Event e;
    EXPECT_EQ(kErrBankUnavailable, kit.GetEvent("tolvane/Player/Pain", 0, e));
    EXPECT_EQ(kErrBankUnavailable, kit.GetEvent("tolvane/Player/Pain", 0, e));
    // Said once, by the guard that refused it, with the reason.
    EXPECT_EQ("ERROR: sound: refused 'Player.fsb': it is a folder\n", log.Text());
}

TEST_F(AudioKitTest, BanksHandedOverAreReadInPlace) {
    ASSERT_EQ(kOk, kit.Init(32, kInit3DRightHanded | kInitVirtualVoices, kOutputNone));
    kit.SetMediaPath(folder.c_str());
    std::string bank = testkit::SoundBankBytes()["Player.fsb"];
    std::remove((folder + "Player.fsb").c_str());
    ASSERT_EQ(kOk, kit.PreloadBank("Player.fsb", bank.data(), bank.size()));
    EXPECT_EQ(kErrInvalidParam, kit.PreloadBank("Player.fsb", bank.data(), bank.size()));
    ASSERT_EQ(kOk, kit.Load("tolvane.fev", &project));
    Play("tolvane/Player/Pain");
    EXPECT_NEAR(16384, Render(10)[0], 1);
}

// The device's thread mixes while the game thread plays, pauses and stops;
// with SDL's dummy driver (or no device: the silent clock) sounds still end.
TEST(AudioKitThreads, GameThreadAndMixerShareTheKit) {
    testkit::TempDir dir;
    std::string folder = dir.Path() + "/";
    testkit::WriteSoundFiles(folder);
    EventSystem kit;
    kit.SetSoftwareFormat(22050, 16, 2, 0);
    ASSERT_EQ(kOk, kit.Init(32, kInit3DRightHanded | kInitVirtualVoices, kOutputDevice));
    kit.SetMediaPath(folder.c_str());
    ASSERT_EQ(kOk, kit.Load("tolvane.fev", nullptr));
    RecordProperty("output", kit.HasDevice() ? "device" : "silent clock");
    EventCategory *game = nullptr;
    ASSERT_EQ(kOk, kit.GetCategory("Game", &game));
    for (int round = 0; round < 200; ++round) {
        Event e;
        if (kit.GetEvent(round % 2 ? "tolvane/Weapons/Hum" : "tolvane/Player/Pain", 0, e) == kOk) {
            Vector3 at(float(round % 7) - 3.0f, 0.0f, -2.0f);
            e.Set3DAttributes(&at, nullptr, nullptr);
            e.Start();
            if (round % 3 == 0) e.SetPaused(true);
            if (round % 5 == 0) e.Stop(round % 2 == 0);
        }
        Vector3 listener(float(round), 0, 0), forward(0, 0, -1), up(0, 1, 0);
        kit.Set3DListenerAttributes(0, &listener, nullptr, &forward, &up);
        game->SetPaused(round % 4 == 0);
        kit.Update();
    }
    game->SetPaused(false);
    Event shot;
    ASSERT_EQ(kOk, kit.GetEvent("tolvane/Weapons/Shot", 0, shot));
    shot.Start();
    // 4410 frames at 22050 Hz: 0.2 s of playing.
    WaitUntilFinished(kit, shot);
    EXPECT_TRUE(Finished(shot));
}

// With no audio device the same state is kept, advanced by the platform
// clock (the system's here).
TEST(AudioKitSilent, WithoutADeviceSoundsStillEnd) {
    testkit::ScopedEnv env;
    env.Set("SDL_AUDIODRIVER", "no_such_driver");
    testkit::TempDir dir;
    std::string folder = dir.Path() + "/";
    testkit::WriteSoundFiles(folder);
    testkit::LogCapture log;
    EventSystem kit;
    ASSERT_EQ(kOk, kit.Init(32, kInit3DRightHanded | kInitVirtualVoices, kOutputDevice));
    EXPECT_FALSE(kit.HasDevice());
    EXPECT_NE(std::string::npos, log.Text().find("sound is silent"));
    kit.SetMediaPath(folder.c_str());
    ASSERT_EQ(kOk, kit.Load("tolvane.fev", nullptr));
    Event shot, theme;
    ASSERT_EQ(kOk, kit.GetEvent("tolvane/Weapons/Shot", 0, shot));
    ASSERT_EQ(kOk, kit.GetEvent("tolvane/Music/Theme", 0, theme));
    shot.Start();
    theme.Start();
    WaitUntilFinished(kit, shot);
    EXPECT_TRUE(Finished(shot));
    EXPECT_FALSE(Finished(theme));
}

// A run on a clock driven by hand (the headless driver) opens no device: its
// sounds follow that clock, so at each game time they are where a device
// would have them, however fast the game runs.
TEST(AudioKitSilent, ASteppedPlatformClockDrivesTheSounds) {
    testkit::TempDir dir;
    std::string folder = dir.Path() + "/";
    testkit::WriteSoundFiles(folder);
    testkit::SteppedClock clock;
    EventSystem kit;
    ASSERT_EQ(kOk, kit.SetSoftwareFormat(22050, 16, 2, 0));
    ASSERT_EQ(kOk, kit.Init(32, kInit3DRightHanded | kInitVirtualVoices, kOutputDevice));
    EXPECT_FALSE(kit.HasDevice());
    kit.SetMediaPath(folder.c_str());
    ASSERT_EQ(kOk, kit.Load("tolvane.fev", nullptr));

    // A burst of shots (0.2 s each) uses every instance of the event.
    std::vector<Event> shots(EventSystem::kInstancesPerEvent);
    for (Event &shot : shots) {
        ASSERT_EQ(kOk, kit.GetEvent("tolvane/Weapons/Shot", 0, shot));
        ASSERT_EQ(kOk, shot.Start());
    }
    Event extra;
    EXPECT_EQ(kErrEventNoInstance, kit.GetEvent("tolvane/Weapons/Shot", 0, extra));
    // Real time passing changes nothing: only the platform clock counts.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    kit.Update();
    EXPECT_FALSE(Finished(shots[0]));
    // Passes of 10 ms: still playing after 0.19 s,
    // over after 0.21 s, and the event's instances are free again.
    for (int pass = 0; pass < 19; ++pass) {
        clock.StepMs(10.0);
        kit.Update();
    }
    EXPECT_FALSE(Finished(shots[7]));
    clock.StepMs(20.0);
    kit.Update();
    for (const Event &shot : shots) EXPECT_TRUE(Finished(shot));
    EXPECT_EQ(kOk, kit.GetEvent("tolvane/Weapons/Shot", 0, extra));
}

// Passes shorter than a frame add up instead of being lost; a clock that goes
// back plays nothing.
TEST(AudioKitSilent, ThePlatformClockIsFollowedFrameForFrame) {
    testkit::TempDir dir;
    std::string folder = dir.Path() + "/";
    testkit::WriteSoundFiles(folder);
    testkit::SteppedClock clock;
    EventSystem kit;
    ASSERT_EQ(kOk, kit.SetSoftwareFormat(22050, 16, 2, 0));
    ASSERT_EQ(kOk, kit.Init(32, kInit3DRightHanded | kInitVirtualVoices, kOutputDevice));
    kit.SetMediaPath(folder.c_str());
    ASSERT_EQ(kOk, kit.Load("tolvane.fev", nullptr));
    auto start = [&kit](const char *path) {
        Event e;
        EXPECT_EQ(kOk, kit.GetEvent(path, 0, e));
        e.Start();
        return e;
    };

    // The click lasts 100 frames; steps of a third of a frame each play
    // nothing on their own.
    Event click = start("tolvane/UI/Click");
    const uint64_t thirdOfAFrame = 1000000000ull / 22050 / 3;
    for (int i = 0; i < 3 * 99; ++i) {
        clock.StepTicks(thirdOfAFrame + 1);
        kit.Update();
    }
    EXPECT_FALSE(Finished(click));
    for (int i = 0; i < 6; ++i) {
        clock.StepTicks(thirdOfAFrame + 1);
        kit.Update();
    }
    EXPECT_TRUE(Finished(click));

    // Another clock installed that reads earlier: no frames, no wrap-around.
    Event shot = start("tolvane/Weapons/Shot");
    {
        testkit::SteppedClock earlier(1);
        kit.Update();
        EXPECT_FALSE(Finished(shot));
        earlier.StepMs(100.0);
        kit.Update();
        EXPECT_FALSE(Finished(shot));
        earlier.StepMs(150.0);
        kit.Update();
        EXPECT_TRUE(Finished(shot));
    }
}
