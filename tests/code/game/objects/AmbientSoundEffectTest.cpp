/*
 * Checks when an AmbientSoundEffect starts, pauses, resumes and stops its sound. The fixture puts
 * a FakeSound in the global gSound, and the FakeInstance objects it hands out write to the same
 * log, so one list shows every call in order. The tests send messages, tick the game and compare
 * that log. A sound is started by a tick, not by construction, and each start is followed by an
 * unpause.
 */
#include <gtest/gtest.h>

#include <boost/weak_ptr.hpp>
#include <memory>
#include <string>
#include <vector>

#include "kit/SilentSound.h"
#include "System/SystemModuleSound.h"
#include "WorldObjectsKit.h"
#include "code/game/objects/AmbientSoundEffect.h"

using namespace worldobjects;

namespace {

typedef std::vector<std::string> Lines;

// One started sound; writes what is done to it into the log it shares with
// the service (the objects, and so the sounds, may outlive the service).
class FakeInstance : public SoundInstance {
public:
    // Sharing ownership of the log keeps it valid for a Stop that arrives after the service has
    // gone.
    FakeInstance(std::shared_ptr<Lines> log, const std::string &name) : log(log), name(name) {}
    void Stop(bool immediate) override { log->push_back((immediate ? "stop now " : "stop ") + name); }
    // Never finished, so the object has no ended sound to react to, and a second start in the log
    // would be a real fault.
    bool IsFinished() const override { return false; }
    void Pause() override { log->push_back("pause " + name); }
    void Unpause() override { log->push_back("unpause " + name); }
    std::shared_ptr<Lines> log;
    std::string name;
};

// Stands in for the sound service: records the sounds started at a place.
class FakeSound : public testkit::SilentSound {
public:
    boost::shared_ptr<SoundInstance> PlaySoundEx(const char *name, const Vector3 &at) override {
        // A refusal returns before the log is written, so refused attempts leave no trace in it.
        if (refuse) return boost::shared_ptr<SoundInstance>();
        // Coordinates are cut to whole numbers, which keeps the expected lines exact; the tests
        // use whole positions.
        log->push_back("start " + std::string(name) + " at " + std::to_string(int(at.x)) + "," +
                      std::to_string(int(at.y)) + "," + std::to_string(int(at.z)));
        return boost::shared_ptr<SoundInstance>(new FakeInstance(log, name));
    }

    std::shared_ptr<Lines> log = std::make_shared<Lines>();
    bool refuse = false;
};

class AmbientSoundEffectTest : public WorldObjectsTest {
protected:
    // The old service is saved in the initialiser list, before the body overwrites gSound; the
    // destructor puts it back so that later tests do not inherit the fake.
    AmbientSoundEffectTest() : mSaved(gSound), fake(new FakeSound) { gSound = fake; }
    ~AmbientSoundEffectTest() override { gSound = mSaved; }

    boost::shared_ptr<AmbientSoundEffect> SpawnSound(const std::string &name) {
        Properties p = Bag("AmbientSoundEffect", name);
        p.Set("soundbank", "Ambient/Wind");
        SetPosition(p, Vector3(1, 2, 3));
        return SpawnAs<AmbientSoundEffect>(p);
    }

    Lines &Log() { return *fake->log; }

    boost::shared_ptr<SystemModuleSound> mSaved;
    boost::shared_ptr<FakeSound> fake;
};

}  // namespace

TEST_F(AmbientSoundEffectTest, StartsOnTheFirstTickAndStopsWhenDestroyed) {
    boost::shared_ptr<AmbientSoundEffect> sound = SpawnSound("wind");
    EXPECT_TRUE(Log().empty());  // construction plays nothing
    sound->transform.position = Vector3(4, 5, 6);  // before the first tick: counts
    game.Tick();
    EXPECT_EQ(Log(), Lines({"start Ambient/Wind at 4,5,6", "unpause Ambient/Wind"}));
    sound->transform.position = Vector3(7, 8, 9);  // afterwards: the sound stays put
    game.Tick(3);
    EXPECT_EQ(Log().size(), 2u);

    // The test's own pointer would keep the object alive after the release, so it is reset too
    // before the stop is expected. The line reads "stop", not "stop now": the sound is not cut off
    // at once.
    sound->ReleaseFromManager();
    sound.reset();
    EXPECT_EQ(Log().back(), "stop Ambient/Wind");
}

TEST_F(AmbientSoundEffectTest, DisableAndEnableResumeTheSameSound) {
    boost::shared_ptr<AmbientSoundEffect> sound = SpawnSound("wind");
    game.Tick();
    Log().clear();

    sound->RecvMessage("DisableSound");
    EXPECT_TRUE(Log().empty());  // shows on the next tick
    // Two ticks rather than one show that the pause is sent once, not repeated while the sound
    // stays disabled.
    game.Tick(2);
    EXPECT_EQ(Log(), Lines({"pause Ambient/Wind"}));
    sound->RecvMessage("EnableSound");
    game.Tick(2);
    EXPECT_EQ(Log(), Lines({"pause Ambient/Wind", "unpause Ambient/Wind"}));  // no second start

    // Off and on within one tick: no pause at all.
    Log().clear();
    // The messages only change what the next tick will compare, so a pair that cancels out reaches
    // the sound as nothing.
    sound->RecvMessage("DisableSound");
    sound->RecvMessage("EnableSound");
    game.Tick();
    EXPECT_TRUE(Log().empty());
}

TEST_F(AmbientSoundEffectTest, TheTickSwitchPausesAtOnceAndResumesOnTheNextTick) {
    boost::shared_ptr<AmbientSoundEffect> sound = SpawnSound("wind");
    game.Tick();
    Log().clear();
    sound->RecvMessage("DisableTick");
    // The pause has to come with the message itself, since no tick follows that could send it.
    EXPECT_EQ(Log(), Lines({"pause Ambient/Wind"}));
    game.Tick(2);
    sound->RecvMessage("EnableTick");
    // Still only the pause: EnableTick does not resume the sound by itself, the next tick does.
    EXPECT_EQ(Log().size(), 1u);
    game.Tick();
    EXPECT_EQ(Log(), Lines({"pause Ambient/Wind", "unpause Ambient/Wind"}));
}

TEST_F(AmbientSoundEffectTest, NeverStartedMakesNoSound) {
    boost::shared_ptr<AmbientSoundEffect> sound = SpawnSound("wind");
    sound->RecvMessage("DisableSound");
    // Disabled before its first tick, the sound is never started, so neither the tick switch nor
    // destruction has anything to pause or stop.
    game.Tick(3);
    sound->RecvMessage("DisableTick");
    sound->ReleaseFromManager();
    sound.reset();
    EXPECT_TRUE(Log().empty());
}

TEST_F(AmbientSoundEffectTest, NoInstanceMeansTryAgainEachTick) {
    fake->refuse = true;
    SpawnSound("wind");
    game.Tick(3);
    EXPECT_TRUE(Log().empty());
    fake->refuse = false;
    // One tick after the refusals end is enough, with no message needed to ask for another
    // attempt.
    game.Tick();
    EXPECT_EQ(Log(), Lines({"start Ambient/Wind at 1,2,3", "unpause Ambient/Wind"}));

    // Without any sound module nothing happens either.
    gSound.reset();
    SpawnSound("quiet");
    game.Tick(2);
    EXPECT_EQ(Log().size(), 2u);
}

TEST_F(AmbientSoundEffectTest, AMissingSoundbankAsksForAnEmptyName) {
    Spawn(Bag("AmbientSoundEffect", "nameless"));
    EXPECT_NE(Errors().find("ERROR: Missing required property 'soundbank'\n"), std::string::npos);
    // The missing key is reported at spawn but does not stop the object from asking for a sound,
    // here at the origin because no position was set.
    game.Tick();
    EXPECT_EQ(Log(), Lines({"start  at 0,0,0", "unpause "}));
}
