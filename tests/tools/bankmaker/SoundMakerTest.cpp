/*
 * Holds the sound synthesizer to what its users depend on: a kind's name alone gives a repeatable,
 * audible sound of a known length, and parameters either change that sound or are refused with a
 * reason. Both tests call soundmake::Synthesize, mostly from tables of cases. Peak measures
 * loudness on the raw samples.
 */
#include "SoundMaker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

int Peak(const std::vector<int16_t> &pcm) {
    int most = 0;
    // Widening to int first lets -32768 become 32768, which int16_t cannot hold. No samples give a
    // peak of 0.
    for (int16_t v : pcm) most = std::max(most, std::abs(int(v)));
    return most;
}

}  // namespace

TEST(SoundMaker, EveryKindIsAudibleTheSameEveryTimeAndAsLongAsItsDefault) {
    struct Case {
        const char *kind;
        float seconds;
        bool loops;
    };
    const Case cases[] = {{"click", 0.05f, false}, {"shot", 0.3f, false}, {"music", 2.0f, true},
                          {"sweep", 0.3f, false},  {"noise", 0.2f, false}, {"wind", 3.0f, true},
                          {"hum", 1.0f, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        const std::vector<int16_t> pcm = soundmake::Synthesize(c.kind);
        // Rounded, since a product such as 0.3f times the rate may fall just below a whole number,
        // and truncation would then lose a sample.
        EXPECT_EQ(pcm.size(), size_t(std::lround(c.seconds * soundmake::kSynthRate)));
        EXPECT_GT(Peak(pcm), 3000);
        EXPECT_EQ(pcm, soundmake::Synthesize(c.kind));
        EXPECT_NE(soundmake::SynthKinds().find(c.kind), std::string::npos);
        // A loop joins its end to its start without a jump.
        if (c.loops) {
            EXPECT_LT(std::abs(int(pcm.back()) - int(pcm.front())), 3300);
        }
    }
}

TEST(SoundMaker, ParametersShapeTheSoundWithinTheirRanges) {
    soundmake::SynthParams half;
    // Half a second must give half of kSynthRate samples; the fields left alone keep their
    // defaults.
    half.length = 0.5f;
    EXPECT_EQ(soundmake::Synthesize("noise", half).size(), size_t(soundmake::kSynthRate / 2));
    // One-shots end on silence.
    EXPECT_EQ(soundmake::Synthesize("sweep", half).back(), 0);
    soundmake::SynthParams high;
    high.pitch = 3000.0f;
    EXPECT_NE(soundmake::Synthesize("click", high), soundmake::Synthesize("click"));

    struct Bad {
        const char *kind;
        soundmake::SynthParams params;
        const char *reason;
    };
    soundmake::SynthParams tooLong, tooHigh, negative;
    tooLong.length = 61.0f;
    tooHigh.pitch = 20000.0f;
    negative.decay = -1.0f;
    const Bad bad[] = {{"click", tooLong, "length must be from"},
                       {"sweep", tooHigh, "pitch must be from"},
                       {"noise", negative, "decay must be from"},
                       {"buzz", soundmake::SynthParams(), "unknown kind of sound 'buzz'"}};
    for (const Bad &b : bad) {
        try {
            soundmake::Synthesize(b.kind, b.params);
            // Reached when no error was thrown, and names the reason that was expected.
            ADD_FAILURE() << b.reason;
        } catch (const std::runtime_error &e) {
            EXPECT_NE(std::string(e.what()).find(b.reason), std::string::npos) << e.what();
        }
    }
}
