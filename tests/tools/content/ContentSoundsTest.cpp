/*
 * Checks sound content from source text to audible mix, and when the game opens each bank. One
 * test builds a small project into a temp folder, points the file module at it, loads it into a
 * sound module without an output device and pulls the mix by hand with Render. The other writes
 * unreadable banks beside a valid project and learns from the captured debug text which banks were
 * opened. Both set the base path before LoadPersistentData, and load before they play anything.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Builder.h"
#include "SoundMaker.h"
#include "System/SystemModuleSoundDesktop.h"
#include "formats/SoundBankWriter.h"
#include "kit/DebugCapture.h"
#include "kit/MemoryFiles.h"
#include "kit/TempDir.h"

namespace {

bool Exists(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Little-endian: the loop takes the highest byte first, so 01 00 00 00 gives 1. The uint8_t cast
// keeps a char above 0x7F from being sign-extended over the other bytes. The caller must know that
// four bytes lie at the offset.
uint32_t U32(const std::string &bytes, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | uint8_t(bytes[at + size_t(i)]);
    return v;
}

}  // namespace

TEST(ContentSounds, ASourceBuildsAProjectTheSoundModulePlaysByName) {
    testkit::TempDir src, out;
    testkit::DebugCapture debug;
    // A stereo WAV at a rate of its own beside a synthesised click.
    src.Write("tone.wav", formats::WriteWav(11025, 2, std::vector<int16_t>(2 * 2000, 8000)));
    const std::string path = src.Write("tolvane.sounds",
                                       "category music\n"
                                       "category Game\n"
                                       "synth beep click pitch=1000  # 0.05 s\n"
                                       "event UI/Beep DoNotCompress.fsb beep volume=0.5\n"
                                       "event UI/Again DoNotCompress.fsb beep\n"
                                       "event Music/Tone Environment.fsb tone.wav loop category=music\n"
                                       "event Weapons/Shot Weapons.fsb beep 3d category=Game\n");
    // The project comes first, then the banks in order of first mention; DoNotCompress.fsb is
    // named by two events but listed once.
    const std::vector<std::string> made{"tolvane.fev", "DoNotCompress.fsb", "Environment.fsb", "Weapons.fsb"};
    EXPECT_EQ(content::OutputsOf(path), made);
    // The build returns the files it read besides the source itself. The click is synthesised, so
    // only the WAV counts.
    EXPECT_EQ(content::BuildSource(path, out.Path(), out.Path()), std::vector<std::string>{src.File("tone.wav")});
    for (const std::string &name : made) EXPECT_TRUE(Exists(out.File(name))) << name;
    // Two events of one bank share their sample.
    EXPECT_EQ(U32(testkit::ReadWholeFile(out.File("DoNotCompress.fsb")), 8), 1u);

    testkit::MemoryFiles files;
    files.SetBasePath(out.Path() + "/");
    SystemModuleSoundDesktop sound(audiokit::kOutputNone);
    ASSERT_TRUE(sound.IsValid());
    sound.LoadPersistentData();
    ASSERT_NE(sound.Project(), nullptr);
    boost::shared_ptr<SoundInstance> beep = sound.PlaySoundEx("UI/Beep");
    boost::shared_ptr<SoundInstance> tone = sound.PlaySoundEx("Music/Tone");
    boost::shared_ptr<SoundInstance> shot = sound.PlaySoundEx("Weapons/Shot", Vector3(1, 0, 0));
    ASSERT_TRUE(beep && tone && shot);
    EXPECT_FALSE(beep->IsFinished());
    EXPECT_FALSE(tone->IsFinished());
    // Room for 4096 stereo frames. At 22050 frames a second the 0.05 s click ends after about
    // 1103, and the tone's 2000 frames at 11025 stretch to 4000, so one render passes the end of
    // both.
    std::vector<int16_t> mix(2 * 4096);
    sound.Kit()->Render(mix.data(), 4096);
    // Fails only if every sample is zero, that is, if the mix is silent.
    EXPECT_NE(std::count(mix.begin(), mix.end(), int16_t(0)), std::ptrdiff_t(mix.size()));
    EXPECT_TRUE(beep->IsFinished());
    EXPECT_TRUE(shot->IsFinished());
    // The loop plays on, well past its 2000 frames.
    EXPECT_FALSE(tone->IsFinished());
    EXPECT_EQ(debug.Prints(), "");
    EXPECT_EQ(debug.Errors(), "");
}

TEST(ContentSounds, TheGameReadsTheEffectsBanksAtStartAndATracksBankWhenTheTrackStarts) {
    // The effects' banks are handed over at the start, so none is read later
    // while the mixer waits: a damaged one is reported then. A music bank is
    // read when its track starts (and reported then), as only what plays is
    // held.
    testkit::TempDir data;
    testkit::DebugCapture debug;
    // The bad bytes act as a tracer: opening a bank leaves a report that names it.
    for (const char *bank : soundmake::kGameBanks) data.Write(bank, "not a bank");
    std::vector<formats::ProjectEvent> events;
    for (const char *bank : soundmake::kGameBanks)
        if (std::string(bank).rfind("Music", 0) == 0)
            events.push_back({std::string("Music/") + bank, bank, "track", 1.0f, formats::kSoundEventLoop, "music"});
    ASSERT_EQ(events.size(), 8u);
    data.Write("tolvane.fev", formats::WriteEventProject("tolvane", {{"music", ""}}, events));
    testkit::MemoryFiles files;
    files.SetBasePath(data.Path() + "/");
    SystemModuleSoundDesktop sound(audiokit::kOutputNone);
    ASSERT_TRUE(sound.IsValid());
    sound.LoadPersistentData();
    std::string printed = debug.All();
    for (const char *bank : soundmake::kGameBanks) {
        const bool music = std::string(bank).rfind("Music", 0) == 0;
        // Compares two truths: an effects bank must have been named by now, a music bank must not.
        // The quotes keep one bank's name from matching inside a longer one.
        EXPECT_EQ(printed.find(std::string("'") + bank + "'") != std::string::npos, !music) << bank;
    }
    sound.StartBackgroundTrack("Music/MusicBoss.fsb", 0.025f);
    printed = debug.All();
    EXPECT_NE(printed.find("sound bank 'MusicBoss.fsb' is damaged"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("'MusicHall.fsb'"), std::string::npos) << printed;
}
