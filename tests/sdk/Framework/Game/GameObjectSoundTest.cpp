/*
 * Checks how the desktop sound module ties playing sounds to a game object it is given only as a
 * weak pointer. The single test runs without an output device: it moves the object, ticks the
 * module and reads the position back from the sound's event. It then destroys the object while one
 * sound is still playing. Positions and the list of moving sounds are read after a Tick, since
 * that is where both are brought up to date.
 */
#include <gtest/gtest.h>

#include "ProbeObject.h"
#include "System/SystemModuleSoundDesktop.h"
#include "kit/DebugCapture.h"
#include "kit/MemoryFiles.h"
#include "kit/SoundFiles.h"
#include "kit/TempDir.h"

using namespace audiokit;

namespace {

// The cast is unchecked, so pass only a handle for a sound that the desktop module really started.
Vector3 Where(const boost::shared_ptr<SoundInstance> &s) {
    Vector3 at;
    static_cast<SoundInstanceDesktop &>(*s).event.Get3DAttributes(at);
    return at;
}

}  // namespace

TEST(GameObjectSound, AFollowingSoundPlaysOnWhereTheObjectWasLastSeen) {
    testkit::TempDir dir;
    testkit::MemoryFiles files;
    testkit::DebugCapture debug;
    files.SetBasePath(dir.Path() + "/");
    testkit::WriteSoundFiles(dir.Path() + "/");
    SystemModuleSoundDesktop sound(kOutputNone);
    sound.LoadPersistentData();

    Properties bag = ProbeBag("wisp", 0.0f, Vector3(1, 2, 3));
    boost::shared_ptr<GameObject> wisp(new ProbeObject(bag));
    boost::shared_ptr<SoundInstance> hum = sound.PlaySoundEx("Weapons/Hum", boost::weak_ptr<GameObject>(wisp));
    sound.PlaySound("Weapons/Shot", boost::weak_ptr<GameObject>(wisp));
    EXPECT_EQ(Vector3(1, 2, 3), Where(hum));
    EXPECT_EQ(2u, sound.MovingSounds().size());

    wisp->transform.position = Vector3(5, 0, 0);
    sound.Tick();
    EXPECT_EQ(Vector3(5, 0, 0), Where(hum));

    // A finished sound leaves the list without its object going.
    std::vector<int16_t> out(2 * 5000);
    // 5000 frames of two samples each outlast the shot but not the hum, so the next Tick takes one
    // of the two entries off the list.
    sound.Kit()->Render(out.data(), 5000);
    sound.Tick();
    EXPECT_EQ(1u, sound.MovingSounds().size());

    // No Tick runs between this move and the reset, so the sound must stay at x = 5 and never
    // reach 7.
    wisp->transform.position = Vector3(7, 0, 0);
    wisp.reset();
    sound.Tick();
    EXPECT_TRUE(sound.MovingSounds().empty());
    EXPECT_FALSE(hum->IsFinished());
    EXPECT_EQ(Vector3(5, 0, 0), Where(hum));

    // Gone objects and empty names start nothing.
    EXPECT_TRUE(sound.PlaySoundEx("Weapons/Hum", boost::weak_ptr<GameObject>(wisp))->IsFinished());
    // This object stays alive, so the two refusals below come from the sound name alone.
    Properties other = ProbeBag("other");
    boost::shared_ptr<GameObject> alive(new ProbeObject(other));
    EXPECT_TRUE(sound.PlaySoundEx("", boost::weak_ptr<GameObject>(alive))->IsFinished());
    EXPECT_TRUE(sound.PlaySoundEx("Weapons/None", boost::weak_ptr<GameObject>(alive))->IsFinished());
    EXPECT_TRUE(sound.MovingSounds().empty());
    EXPECT_EQ("ERROR: Failed to get event 'Weapons/None' with code 86\n", debug.Prints());
}
