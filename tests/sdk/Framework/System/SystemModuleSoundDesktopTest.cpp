#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>

#include "System/SystemModuleSoundDesktop.h"
#include "kit/DebugCapture.h"
#include "kit/LogCapture.h"
#include "kit/MemoryFiles.h"
#include "kit/SoundFiles.h"
#include "kit/TempDir.h"
#include "Util/Log.h"

using namespace audiokit;

namespace {

// The module over the test sounds in a temporary resource folder, mixed
// offline: the kit advances only when the test renders.
class SoundModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        files.SetBasePath(dir.Path() + "/");
        testkit::WriteSoundFiles(dir.Path() + "/");
    }
    void Make(bool load = true) {
        sound.reset(new SystemModuleSoundDesktop(kOutputNone));
        ASSERT_TRUE(sound->IsValid());
        if (load) sound->LoadPersistentData();
    }
    void Render(size_t frames) {
        std::vector<int16_t> out(frames * 2);
        sound->Kit()->Render(out.data(), frames);
    }
    bool CategoryPaused(const char *name) {
        bool paused = false;
        sound->GetCategory(name)->GetPaused(paused);
        return paused;
    }

    testkit::TempDir dir;
    testkit::MemoryFiles files;
    testkit::DebugCapture debug;
    std::unique_ptr<SystemModuleSoundDesktop> sound;
};

}  // namespace

TEST_F(SoundModuleTest, CreateFillsGSound) {
    boost::shared_ptr<SystemModuleSound> saved = gSound;
    EXPECT_TRUE(SystemModuleSound::Create());
    EXPECT_TRUE(gSound->IsValid());
    gSound = saved;
}

TEST_F(SoundModuleTest, NamesArePlayedBelowTheProject) {
    Make();
    boost::shared_ptr<SoundInstance> pain = sound->PlaySoundEx("Player/Pain");
    ASSERT_TRUE(pain);
    EXPECT_FALSE(pain->IsFinished());
    EXPECT_EQ("", debug.Prints());
    Render(200);
    EXPECT_TRUE(pain->IsFinished());

    // A missing event prints the name as given and hands out a finished handle.
    boost::shared_ptr<SoundInstance> none = sound->PlaySoundEx("Player/Nothing");
    EXPECT_EQ("ERROR: Failed to get event 'Player/Nothing' with code 86\n", debug.Prints());
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->IsFinished());
    none->Stop(true);
    none->Pause();
    none->Unpause();
    EXPECT_TRUE(none->IsFinished());
    sound->PlaySound("tolvane/Player/Pain");
    EXPECT_NE(std::string::npos, debug.Prints().find("'tolvane/Player/Pain'"));

    // Empty and null names play and print nothing, but still answer a handle.
    debug.Clear();
    sound->PlaySound("");
    sound->PlaySound(static_cast<const char *>(nullptr));
    sound->PlaySound("", Vector3(1, 2, 3));
    EXPECT_TRUE(sound->PlaySoundEx("")->IsFinished());
    EXPECT_TRUE(sound->PlaySoundEx(nullptr, Vector3())->IsFinished());
    EXPECT_EQ("", debug.Prints());
}

TEST_F(SoundModuleTest, AnEventAtItsInstanceLimitIsNoFault) {
    Make();
    // Every instance of the shot sounding: one more is a burst of play, not
    // a fault, so only the trace hears of it.
    for (uint32_t i = 0; i < EventSystem::kInstancesPerEvent; ++i)
        EXPECT_FALSE(sound->PlaySoundEx("Weapons/Shot", Vector3())->IsFinished()) << "shot " << i;
    EXPECT_EQ("", debug.Prints());
    EXPECT_TRUE(sound->PlaySoundEx("Weapons/Shot", Vector3())->IsFinished());
    const std::string line = debug.Prints();
    EXPECT_EQ("Event 'Weapons/Shot' is at its instance limit (code 83); not started\n", line);
    // A trace line, so with the trace off (as a player runs) it is not printed.
    EXPECT_FALSE(LogLineReportsFault(line.c_str()));
    // Once one has finished the event starts again.
    Render(4410 + 100);
    EXPECT_FALSE(sound->PlaySoundEx("Weapons/Shot", Vector3())->IsFinished());
}

TEST_F(SoundModuleTest, BeforeTheProjectIsLoadedNothingIsFound) {
    Make(false);
    EXPECT_TRUE(sound->PlaySoundEx("UI/Click")->IsFinished());
    EXPECT_EQ("ERROR: Failed to get event 'UI/Click' with code 89\n", debug.Prints());
    debug.Clear();
    sound->LoadSound("Weapons");
    EXPECT_EQ("", debug.Prints());
}

TEST_F(SoundModuleTest, PositionedSoundsArePlacedBeforeTheyStart) {
    Make();
    boost::shared_ptr<SoundInstance> shot = sound->PlaySoundEx("Weapons/Shot", Vector3(4, 5, 6));
    Vector3 at;
    ASSERT_EQ(kOk, static_cast<SoundInstanceDesktop &>(*shot).event.Get3DAttributes(at));
    EXPECT_EQ(Vector3(4, 5, 6), at);
    EXPECT_FALSE(shot->IsFinished());
}

TEST_F(SoundModuleTest, PausingGameLeavesMusicPlaying) {
    Make();
    boost::shared_ptr<SoundInstance> pain = sound->PlaySoundEx("Player/Pain");
    boost::shared_ptr<SoundInstance> sting = sound->PlaySoundEx("Music/Sting");
    sound->PauseCategory("Game");
    Render(500);
    EXPECT_FALSE(pain->IsFinished());
    EXPECT_TRUE(sting->IsFinished());
    sound->UnpauseCategory("Game");
    Render(500);
    EXPECT_TRUE(pain->IsFinished());

    sound->PauseCategory("Nobody");
    EXPECT_EQ("ERROR: GetCategory failed for 'Nobody' with code 86\n", debug.Prints());
}

TEST_F(SoundModuleTest, StoppingMasterStopsEverything) {
    Make();
    sound->StartBackgroundTrack("Music/Theme", 1.0f);
    boost::shared_ptr<SoundInstance> track = sound->BackgroundTrack();
    boost::shared_ptr<SoundInstance> hum = sound->PlaySoundEx("Weapons/Hum", Vector3(1, 0, 0));
    boost::shared_ptr<SoundInstance> click = sound->PlaySoundEx("UI/Click");
    sound->StopEverything();
    EXPECT_FALSE(sound->BackgroundTrack());
    for (auto &s : {track, hum, click}) EXPECT_TRUE(s->IsFinished());
}

TEST_F(SoundModuleTest, ASecondBackgroundTrackReplacesTheFirst) {
    Make();
    sound->StartBackgroundTrack("Music/Theme", 1.0f);
    boost::shared_ptr<SoundInstance> first = sound->BackgroundTrack();
    sound->StartBackgroundTrack("Music/Theme", 0.5f);
    boost::shared_ptr<SoundInstance> second = sound->BackgroundTrack();
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
    // The first ends as designed (a short fade); the second plays on.
    Render(22050);
    EXPECT_TRUE(first->IsFinished());
    EXPECT_FALSE(second->IsFinished());
    // Either flag stops the track the same way: with the fade.
    sound->StopBackgroundTrack(true);
    EXPECT_FALSE(sound->BackgroundTrack());
    EXPECT_FALSE(second->IsFinished());
    Render(22050);
    EXPECT_TRUE(second->IsFinished());
}

// A queued track follows the playing one once that has glided out over a
// second, or has ended its pass, whichever comes first (at once when none
// plays); Start and Stop forget the queue.
TEST_F(SoundModuleTest, AQueuedTrackFollowsOnceThePlayingOneHasGlidedOut) {
    Make();
    sound->QueueBackgroundTrack("Music/Theme", 0.025f);
    boost::shared_ptr<SoundInstance> theme = sound->BackgroundTrack();
    ASSERT_TRUE(theme);
    EXPECT_FALSE(theme->IsFinished()) << "nothing played: it starts at once";
    EXPECT_EQ("", sound->QueuedTrack());

    Render(1000);
    sound->QueueBackgroundTrack("Music/Sting", 0.025f);
    EXPECT_EQ("Music/Sting", sound->QueuedTrack());
    sound->Tick();
    EXPECT_EQ(theme, sound->BackgroundTrack()) << "the theme plays on while it glides out";
    Render(1205);
    EXPECT_FALSE(theme->IsFinished());
    Render(1);
    EXPECT_TRUE(theme->IsFinished()) << "a pass shorter than the glide ends the theme";
    sound->Tick();
    boost::shared_ptr<SoundInstance> sting = sound->BackgroundTrack();
    ASSERT_TRUE(sting);
    EXPECT_NE(theme, sting);
    EXPECT_FALSE(sting->IsFinished());
    EXPECT_EQ("", sound->QueuedTrack());

    // A long track (the theme held on its loop for the test) glides out in a
    // second and no later; a volume set meanwhile does not hold it back.
    sound->StartBackgroundTrack("Music/Theme", 0.025f);
    theme = sound->BackgroundTrack();
    Render(5000);
    sound->QueueBackgroundTrack("Music/Sting", 0.025f);
    static_cast<SoundInstanceDesktop &>(*theme).event.SetLooping(true);
    sound->SetBackgroundTrackVolume(1.0f);
    Render(22050 - 50);
    sound->Tick();
    EXPECT_EQ(theme, sound->BackgroundTrack()) << "still gliding out";
    EXPECT_FALSE(theme->IsFinished());
    Render(100);
    sound->Tick();
    EXPECT_NE(theme, sound->BackgroundTrack()) << "the queued sting starts once the theme is silent";
    EXPECT_EQ("", sound->QueuedTrack());

    // Queueing the playing track keeps it going, and drops what was queued.
    sound->StartBackgroundTrack("Music/Theme", 0.025f);
    theme = sound->BackgroundTrack();
    sound->QueueBackgroundTrack("Music/Sting", 0.025f);
    sound->QueueBackgroundTrack("Music/Theme", 0.025f);
    EXPECT_EQ("", sound->QueuedTrack());
    Render(22050);
    sound->Tick();
    EXPECT_EQ(theme, sound->BackgroundTrack());
    EXPECT_FALSE(theme->IsFinished());

    sound->QueueBackgroundTrack("Music/Sting", 0.025f);
    sound->StopBackgroundTrack(false);
    EXPECT_EQ("", sound->QueuedTrack());
    sound->QueueBackgroundTrack("Music/Sting", 0.025f);
    sound->StartBackgroundTrack("Music/Theme", 0.025f);
    EXPECT_EQ("", sound->QueuedTrack());
    sound->QueueBackgroundTrack("Music/Sting", 0.025f);
    sound->StopEverything();
    EXPECT_EQ("", sound->QueuedTrack());
    EXPECT_FALSE(sound->BackgroundTrack());

    // Empty names queue nothing.
    sound->QueueBackgroundTrack("", 0.025f);
    EXPECT_FALSE(sound->BackgroundTrack());
    EXPECT_EQ("", debug.Prints());
}

// A stopped track fades out over half a second, whichever flag is given,
// rather than breaking off mid-note.
TEST_F(SoundModuleTest, AStoppedTrackFadesOutOverHalfASecond) {
    Make();
    for (bool immediate : {false, true}) {
        SCOPED_TRACE(immediate);
        sound->StartBackgroundTrack("Music/Hall", 0.025f);
        boost::shared_ptr<SoundInstance> hall = sound->BackgroundTrack();
        Render(1000);
        sound->StopBackgroundTrack(immediate);
        std::vector<int16_t> out(2 * 5512);
        sound->Kit()->Render(out.data(), 5512);
        EXPECT_NEAR(16384 * 0.5, out[2 * 5511], 4) << "halfway down after a quarter second";
        Render(5512);
        EXPECT_FALSE(hall->IsFinished());
        Render(2);
        EXPECT_TRUE(hall->IsFinished());
    }
}

// Only the playing track's bank is held, and the one gliding in: each
// track's bank is read when it starts and let go once the track is silent.
TEST_F(SoundModuleTest, OnlyThePlayingTracksBanksAreHeld) {
    Make();
    auto held = [this] { return sound->Kit()->ResidentBanks(); };
    const std::vector<std::string> effects = held();
    EXPECT_EQ(effects, (std::vector<std::string>{"DoNotCompress.fsb", "Monsters.fsb", "Player.fsb", "Weapons.fsb"}));
    auto with = [&effects](std::vector<std::string> more) {
        more.insert(more.end(), effects.begin(), effects.end());
        std::sort(more.begin(), more.end());
        return more;
    };
    sound->StartBackgroundTrack("Music/Hall", 0.025f);
    EXPECT_EQ(held(), with({"MusicHall.fsb"}));
    // Queued, the vault comes in once the hall has glided out; the hall's
    // bank goes once the hall is silent.
    sound->QueueBackgroundTrack("Music/Vault", 0.025f);
    Render(22050 + 10);
    sound->Tick();
    EXPECT_EQ(held(), with({"MusicHall.fsb", "MusicVault.fsb"}));
    Render(100);
    sound->Tick();
    EXPECT_EQ(held(), with({"MusicVault.fsb"}));
    // Stopped, the vault is held while it fades out, then let go.
    sound->StopBackgroundTrack(false);
    Render(22050 / 4);
    sound->Tick();
    EXPECT_EQ(held(), with({"MusicVault.fsb"}));
    Render(22050 / 4 + 10);
    sound->Tick();
    EXPECT_EQ(held(), effects);
    // Started again over itself, a track keeps its bank; stopped with
    // everything else, it fades out and goes.
    sound->StartBackgroundTrack("Music/Hall", 0.025f);
    sound->StartBackgroundTrack("Music/Hall", 0.025f);
    Render(22050);
    sound->Tick();
    EXPECT_EQ(held(), with({"MusicHall.fsb"}));
    EXPECT_EQ(sound->LeavingTrackCount(), 0u);
    sound->StopEverything();
    sound->Tick();
    EXPECT_EQ(held(), with({"MusicHall.fsb"})) << "heard, it fades out first";
    Render(22050 * audiokit::EventSystem::kFadeOutMs / 1000 + 10);
    sound->Tick();
    EXPECT_EQ(held(), effects);
    // Asked for again, it is read again.
    sound->StartBackgroundTrack("Music/Hall", 0.025f);
    EXPECT_FALSE(sound->BackgroundTrack()->IsFinished());
    EXPECT_EQ("", debug.Prints());
}

// The playing track glides to a new volume over a second; the next track
// starts at full volume, and nothing is changed without a track.
TEST_F(SoundModuleTest, TheTrackGlidesToItsVolume) {
    Make();
    sound->SetBackgroundTrackVolume(0.5f);
    sound->StartBackgroundTrack("Music/Theme", 0.025f);
    auto volume = [this]() {
        float v = -1.0f;
        static_cast<SoundInstanceDesktop &>(*sound->BackgroundTrack()).event.GetVolume(v);
        return v;
    };
    EXPECT_EQ(1.0f, volume());
    sound->SetBackgroundTrackVolume(0.2f);
    Render(22050 / 2);
    EXPECT_NEAR(0.6f, volume(), 0.01f);
    Render(22050);
    EXPECT_NEAR(0.2f, volume(), 0.001f);
    // Held to 0..1; not a number changes nothing.
    sound->SetBackgroundTrackVolume(-3.0f);
    sound->SetBackgroundTrackVolume(std::nanf(""));
    Render(22050 + 10);
    EXPECT_EQ(0.0f, volume());

    sound->QueueBackgroundTrack("Music/Sting", 0.025f);
    Render(2205);
    sound->Tick();
    EXPECT_EQ(1.0f, volume()) << "the queued track starts at full volume";
}

TEST_F(SoundModuleTest, PausingTheTrackPausesAllMusic) {
    Make();
    sound->StartBackgroundTrack("Music/Theme", 1.0f);
    boost::shared_ptr<SoundInstance> sting = sound->PlaySoundEx("Music/Sting");
    sound->PauseBackgroundTrack(true);
    EXPECT_TRUE(CategoryPaused("music"));
    EXPECT_FALSE(CategoryPaused("Game"));
    Render(500);
    EXPECT_FALSE(sting->IsFinished());
    sound->PauseBackgroundTrack(false);
    Render(500);
    EXPECT_TRUE(sting->IsFinished());
}

TEST_F(SoundModuleTest, HandlesPauseTheirOwnSound) {
    Make();
    boost::shared_ptr<SoundInstance> click = sound->PlaySoundEx("UI/Click");
    click->Pause();
    Render(500);
    EXPECT_FALSE(click->IsFinished());
    click->Unpause();
    Render(500);
    EXPECT_TRUE(click->IsFinished());
    // A handle keeps the kit alive past the module.
    boost::shared_ptr<SoundInstance> hum = sound->PlaySoundEx("Weapons/Hum");
    sound.reset();
    EXPECT_FALSE(hum->IsFinished());
    hum->Stop(true);
    EXPECT_TRUE(hum->IsFinished());
}

TEST_F(SoundModuleTest, ListenerIsListenerZero) {
    Make();
    sound->SetListenerPos(Vector3(10, 0, 0), Vector3(0, 0, -1), Vector3(0, 1, 0));
    boost::shared_ptr<SoundInstance> hum = sound->PlaySoundEx("Weapons/Hum", Vector3(12, 0, 0));
    std::vector<int16_t> out(200);
    sound->Kit()->Render(out.data(), 100);
    // Straight to the right of the listener.
    EXPECT_EQ(0, out[0]);
    EXPECT_GT(out[1], 16000);
}

TEST_F(SoundModuleTest, LoadAndUnloadNameGroupsOrEvents) {
    Make();
    sound->LoadSound("Weapons");
    sound->LoadSound("Weapons/Shot");
    sound->UnloadSound("Weapons/Shot");
    sound->UnloadSound("Weapons");
    sound->LoadSound("");
    sound->UnloadSound(nullptr);
    EXPECT_EQ("LoadSound (GROUP) Weapons\n"
              "LoadSound (EVENT) Weapons/Shot\n"
              "UnloadSound (EVENT) Weapons/Shot\n"
              "UnloadSound (GROUP) Weapons\n",
              debug.Prints());
    // Unloading a group stops its sounds; they play again on request.
    boost::shared_ptr<SoundInstance> hum = sound->PlaySoundEx("Weapons/Hum");
    sound->UnloadSound("Weapons");
    EXPECT_TRUE(hum->IsFinished());
    EXPECT_FALSE(sound->PlaySoundEx("Weapons/Hum")->IsFinished());
}

TEST_F(SoundModuleTest, MissingOrDamagedBanksAreTolerated) {
    std::remove((dir.Path() + "/Player.fsb").c_str());
    std::ofstream(dir.Path() + "/Weapons.fsb", std::ios::binary) << std::string(64, 'x');
    testkit::LogCapture log;
    Make();
    EXPECT_NE(std::string::npos, log.Text().find("sound bank 'Weapons.fsb' is damaged"));
    EXPECT_EQ(std::string::npos, log.Text().find("Player.fsb")) << "a missing bank is not mapped, silently";
    debug.Clear();
    EXPECT_TRUE(sound->PlaySoundEx("Player/Pain")->IsFinished());
    EXPECT_NE(std::string::npos, log.Text().find("sound bank 'Player.fsb' cannot be read (file missing)"));
    EXPECT_EQ("ERROR: sound bank 'Player.fsb' cannot be read (file missing); its sounds are silent\n"
              "ERROR: Failed to get event 'Player/Pain' with code 87\n",
              debug.Prints());
    EXPECT_TRUE(sound->PlaySoundEx("Weapons/Shot")->IsFinished());
    EXPECT_FALSE(sound->PlaySoundEx("UI/Click")->IsFinished());
}

TEST_F(SoundModuleTest, BanksThatAreFoldersLoopsOrEmptyAreEachSaid) {
    const std::string res = dir.Path() + "/";
    ASSERT_EQ(std::remove((res + "Player.fsb").c_str()), 0);
    ASSERT_EQ(mkdir((res + "Player.fsb").c_str(), 0755), 0);
    ASSERT_EQ(std::remove((res + "Monsters.fsb").c_str()), 0);
    ASSERT_EQ(symlink((res + "Monsters.fsb").c_str(), (res + "Monsters.fsb").c_str()), 0);
    std::ofstream(res + "Weapons.fsb", std::ios::trunc);
    testkit::LogCapture log;
    Make();
    EXPECT_NE(std::string::npos, log.out.find("ERROR: sound: refused 'Player.fsb': it is a folder\n")) << log.out;
    EXPECT_NE(std::string::npos, log.out.find("ERROR: sound: refused 'Monsters.fsb': it is a link in a loop\n"))
        << log.out;
    EXPECT_NE(std::string::npos, log.out.find("ERROR: sound bank 'Weapons.fsb' is empty; its sounds are silent\n"))
        << log.out;
    EXPECT_FALSE(sound->PlaySoundEx("UI/Click")->IsFinished());
}

// Each way a bank can be unusable is said in one line that names the bank
// and the true reason, however often its sounds are asked for; the other
// banks play.
TEST_F(SoundModuleTest, EachDamagedBankIsSaidOnceWithItsReason) {
    const std::string bank = dir.Path() + "/Monsters.fsb";
    const std::string whole = testkit::SoundBankBytes()["Monsters.fsb"];
    // What is put in the bank's place, or done to the bank.
    auto replace = [&](std::function<void()> make) {
        return [&bank, make] {
            ASSERT_EQ(std::remove(bank.c_str()), 0);
            make();
        };
    };
    const struct {
        const char *what;
        std::function<void()> make;
        std::string line;
    } cases[] = {
        {"a folder", replace([&] { ASSERT_EQ(mkdir(bank.c_str(), 0755), 0); }),
         "ERROR: sound: refused 'Monsters.fsb': it is a folder\n"},
        {"a FIFO", replace([&] { ASSERT_EQ(mkfifo(bank.c_str(), 0644), 0); }),
         "ERROR: " + bank + " is not a regular file"},
        {"a link in a loop", replace([&] { ASSERT_EQ(symlink(bank.c_str(), bank.c_str()), 0); }),
         "ERROR: sound: refused 'Monsters.fsb': it is a link in a loop\n"},
        {"a link to nothing", replace([&] { ASSERT_EQ(symlink((bank + ".gone").c_str(), bank.c_str()), 0); }),
         "ERROR: sound: refused 'Monsters.fsb': it is a link that leads nowhere\n"},
        {"larger than any content file", [&] { ASSERT_EQ(truncate(bank.c_str(), off_t(300) << 20), 0); },
         "Monsters.fsb"},
        {"larger than any bank", [&] { ASSERT_EQ(truncate(bank.c_str(), off_t(kMaxSoundBankBytes) + 1), 0); },
         "ERROR: sound bank 'Monsters.fsb' cannot be read (it is 2621441 bytes, more than the 2621440 a file of "
         "its kind may hold); its sounds are silent\n"},
        {"empty", [&] { ASSERT_EQ(truncate(bank.c_str(), 0), 0); },
         "ERROR: sound bank 'Monsters.fsb' is empty; its sounds are silent\n"},
        {"cut short", [&] { ASSERT_EQ(truncate(bank.c_str(), off_t(whole.size() / 2)), 0); },
         "ERROR: sound bank 'Monsters.fsb' is damaged (file size does not match); its sounds are silent\n"},
        {"not a bank", [&] { std::ofstream(bank, std::ios::binary | std::ios::trunc) << std::string(4096, 'x'); },
         "ERROR: sound bank 'Monsters.fsb' is damaged (not a file of this kind); its sounds are silent\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        testkit::WriteSoundFiles(dir.Path() + "/");
        c.make();
        testkit::LogCapture log;
        Make();
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(sound->PlaySoundEx("Monsters/Growl")->IsFinished());
        EXPECT_FALSE(sound->PlaySoundEx("UI/Click")->IsFinished());
        const std::string text = log.Text();
        int lines = 0;
        for (size_t at = text.find("Monsters.fsb"); at != std::string::npos; at = text.find("Monsters.fsb", at + 1))
            ++lines;
        EXPECT_EQ(lines, 1) << text;
        EXPECT_NE(text.find(c.line), std::string::npos) << text;
        EXPECT_EQ(text.find("file missing"), std::string::npos) << text;
        sound.reset();
        if (std::remove(bank.c_str()) != 0) rmdir(bank.c_str());
    }
}

// The banks are read whole into memory: a bank cut short or replaced under
// the running game (as copying over it does) leaves what plays untouched.
TEST_F(SoundModuleTest, ABankCutShortWhileItPlaysDoesNotStopTheGame) {
    Make();
    boost::shared_ptr<SoundInstance> hum = sound->PlaySoundEx("Weapons/Hum");
    ASSERT_FALSE(hum->IsFinished());
    Render(1000);
    ASSERT_EQ(truncate((dir.Path() + "/Weapons.fsb").c_str(), 0), 0);
    std::ofstream(dir.Path() + "/DoNotCompress.fsb", std::ios::binary | std::ios::trunc) << "x";
    std::vector<int16_t> out(2 * 22050);
    sound->Kit()->Render(out.data(), 22050);
    EXPECT_FALSE(hum->IsFinished());
    EXPECT_NE(std::count(out.begin(), out.end(), int16_t(0)), long(out.size())) << "the looping hum still sounds";
    EXPECT_FALSE(sound->PlaySoundEx("Weapons/Shot")->IsFinished());
    EXPECT_FALSE(sound->PlaySoundEx("Music/Theme")->IsFinished());
    sound->Kit()->Render(out.data(), 22050);
}

TEST_F(SoundModuleTest, AMissingProjectIsSilentAndLookupsFail) {
    std::remove((dir.Path() + "/tolvane.fev").c_str());
    Make();
    EXPECT_EQ("", debug.Prints());
    EXPECT_EQ(nullptr, sound->Project());
    EXPECT_TRUE(sound->PlaySoundEx("UI/Click")->IsFinished());
    EXPECT_EQ("ERROR: Failed to get event 'UI/Click' with code 89\n", debug.Prints());
    debug.Clear();
    sound->LoadSound("UI");
    EXPECT_EQ("", debug.Prints());
}

// The project and the banks come through the resource folder's guard: none
// of these is ever opened for a read that could wait, and none from outside.
TEST_F(SoundModuleTest, BanksThatAreNotFilesOrLinkOutAreRefusedWithoutWaiting) {
    testkit::TempDir outside;
    const std::string res = dir.Path() + "/";
    // A working bank, but reached by a link out of the resource folder.
    ASSERT_EQ(std::rename((res + "Player.fsb").c_str(), outside.File("Player.fsb").c_str()), 0);
    ASSERT_EQ(symlink(outside.File("Player.fsb").c_str(), (res + "Player.fsb").c_str()), 0);
    // A link that stays inside is followed.
    ASSERT_EQ(mkdir((res + "banks").c_str(), 0755), 0);
    ASSERT_EQ(std::rename((res + "Monsters.fsb").c_str(), (res + "banks/Monsters.fsb").c_str()), 0);
    ASSERT_EQ(symlink((res + "banks/Monsters.fsb").c_str(), (res + "Monsters.fsb").c_str()), 0);
    // No writer ever opens it: a bank read that waited would hang here.
    ASSERT_EQ(std::remove((res + "DoNotCompress.fsb").c_str()), 0);
    ASSERT_EQ(mkfifo((res + "DoNotCompress.fsb").c_str(), 0644), 0);
    testkit::LogCapture log;
    Make();
    ASSERT_NE(nullptr, sound->Project());
    EXPECT_NE(std::string::npos, log.Text().find("ERROR: " + res + "DoNotCompress.fsb is not a regular file"))
        << log.Text();
    EXPECT_NE(std::string::npos, log.Text().find("ERROR: sound: refused 'Player.fsb': it links outside the "
                                                 "resource folder"))
        << log.Text();
    // Not asked for again when played: what was said holds.
    log.Clear();
    EXPECT_TRUE(sound->PlaySoundEx("UI/Click")->IsFinished());
    EXPECT_TRUE(sound->PlaySoundEx("Player/Pain")->IsFinished());
    EXPECT_EQ(std::string::npos, log.Text().find("DoNotCompress.fsb")) << log.Text();
    EXPECT_EQ(std::string::npos, log.Text().find("Player.fsb")) << log.Text();
    EXPECT_FALSE(sound->PlaySoundEx("Monsters/Growl")->IsFinished());
}

TEST_F(SoundModuleTest, AProjectThatIsNotAFileIsRefusedWithoutWaiting) {
    const std::string res = dir.Path() + "/";
    ASSERT_EQ(std::remove((res + "tolvane.fev").c_str()), 0);
    ASSERT_EQ(mkfifo((res + "tolvane.fev").c_str(), 0644), 0);
    testkit::LogCapture log;
    Make();
    EXPECT_EQ(nullptr, sound->Project());
    EXPECT_NE(std::string::npos, log.Text().find("ERROR: " + res + "tolvane.fev is not a regular file"))
        << log.Text();
    EXPECT_TRUE(sound->PlaySoundEx("UI/Click")->IsFinished());

    // A project named from outside the folder is refused by name.
    log.Clear();
    EventProject *project = nullptr;
    EXPECT_EQ(kErrFileNotFound, sound->Kit()->Load("../tolvane.fev", &project));
    EXPECT_NE(std::string::npos, log.Text().find("refused '../tolvane.fev' (parent folder)")) << log.Text();
}

TEST_F(SoundModuleTest, DisabledSoundHasNoKit) {
    SystemModuleSoundDesktop::DisableSound();
    SystemModuleSoundDesktop disabled(kOutputNone);
    SystemModuleSoundDesktop::sIsSoundDisabled = false;
    EXPECT_FALSE(disabled.IsValid());
    EXPECT_EQ(nullptr, disabled.Kit());
    EXPECT_FALSE(disabled.PlaySoundEx("UI/Click"));
    disabled.StartBackgroundTrack("Music/Theme", 1.0f);
    EXPECT_FALSE(disabled.BackgroundTrack());
    disabled.LoadPersistentData();
    disabled.StopEverything();
    disabled.Tick();
    EXPECT_EQ("", debug.Prints());
}
