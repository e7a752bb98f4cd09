/*
 * Checks the score reader, the renderer and the packing of scores into sound banks. Score texts go
 * through ReadScore, which gives parts and notes or throws a runtime_error naming the place;
 * RenderScore turns the result into 16-bit samples, which the tests measure for level, pitch and a
 * smooth loop. The last test feeds score files to a SoundList and checks that a refused event
 * changes nothing. Times are worked out from tempo and meter, which are 120 beats a minute and
 * four beats a bar when a score does not set them.
 */
#include "Score.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "SoundMaker.h"
#include "formats/SoundBankWriter.h"
#include "kit/TempDir.h"

namespace {

const double kRate = soundmake::kSynthRate;

// The end is clamped to the buffer, so the default SIZE_MAX means up to the last sample. Widening
// to int before abs matters because -32768 has no positive counterpart in 16 bits. An empty range
// gives 0.
int Peak(const std::vector<int16_t> &pcm, size_t from = 0, size_t to = SIZE_MAX) {
    int most = 0;
    for (size_t i = from; i < std::min(to, pcm.size()); ++i) most = std::max(most, std::abs(int(pcm[i])));
    return most;
}

// How strongly `pcm` holds `hz` (a Goertzel filter's magnitude).
double Strength(const std::vector<int16_t> &pcm, size_t from, size_t to, double hz) {
    // Unlike Peak this does not clamp, so `to` must not exceed the buffer's size. The magnitude
    // grows with the number of samples, so results compare only over the same range.
    const double k = 2.0 * std::cos(2.0 * 3.14159265358979 * hz / kRate);
    double s1 = 0.0, s2 = 0.0;
    for (size_t i = from; i < to; ++i) {
        const double s = pcm[i] + k * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return std::sqrt(s1 * s1 + s2 * s2 - k * s1 * s2);
}

std::string Score(const std::string &parts) { return "instrument a flute\ninstrument d kick\n" + parts; }

}  // namespace

TEST(Score, GoodScoresReadAsWritten) {
    struct Case {
        const char *name;
        std::string text;
        double seconds;
        size_t notes;       // of the first part
        double lastBeat;    // where its last note starts
        float lastHz;       // and its pitch (0: the instrument's own)
        float lastVelocity;
    };
    // Four beats last 2 s at the default tempo. In the tempo and meter case two bars of three
    // beats at 60 a minute last 6 s, and the last note starts at 3 + 1.5 = 4.5. In the last case
    // the first part is the drum's: its one written note is counted once, though it repeats under
    // the other part's four bars, 16 beats or 8 s.
    const Case cases[] = {
        {"one whole note", Score("part a\n| A4:4 |\n"), 2.0, 1, 0.0, 440.0f, 1.0f},
        {"a length goes on to the notes after it", Score("part a\n| C4:1 D4 E4 F4 |\n"), 2.0, 4, 3.0, 349.23f, 1.0f},
        {"a chord is notes joined by +", Score("part a\n| C4+E4+G4:4 |\n"), 2.0, 3, 0.0, 392.0f, 1.0f},
        {"thirds of a beat add up to whole bars", Score("part a\n| C4:1/3 D4 E4 F4:1 G4:2 |\n"), 2.0, 5, 2.0,
         392.0f, 1.0f},
        {"rests take time and make no note", Score("part a\n| r:2 Bb3:1 r |\n"), 2.0, 1, 2.0, 233.08f, 1.0f},
        {"x is the instrument's own pitch", Score("part d\n| x:1 r x@0.5 r |\n"), 2.0, 2, 2.0, 0.0f, 0.5f},
        {"sharps, flats and comments", Score("# a tune\npart a   # the flute\n| F#4:2 Gb4:2 | # one bar\n"), 2.0, 2,
         2.0, 369.99f, 1.0f},
        {"a part goes on over lines", Score("part a\n| C4:2 C5:2 |\n| A4:4 |\n"), 4.0, 3, 4.0, 440.0f, 1.0f},
        {"a note may last over bar lines it does not cross", Score("part a\n| A2:8 |\n"), 4.0, 1, 0.0, 110.0f, 1.0f},
        {"tempo and meter", "tempo 60\nmeter 3\n" + Score("part a\n| A4:3 | A4:1.5 A4@0.25 |\n"), 6.0, 3, 4.5,
         440.0f, 0.25f},
        {"the track is its longest part; shorter ones repeat",
         Score("part d\n| x:4 |\npart a\n| C4:4 | D4 | E4 | F4 |\n"), 8.0, 1, 0.0, 0.0f, 1.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const soundmake::Score score = soundmake::ReadScore(c.text, "good.score");
        EXPECT_DOUBLE_EQ(score.Seconds(), c.seconds);
        EXPECT_EQ(score.Frames(), uint32_t(std::lround(c.seconds * kRate)));
        ASSERT_FALSE(score.parts.empty());
        const std::vector<soundmake::ScoreNote> &notes = score.parts[0].notes;
        ASSERT_EQ(notes.size(), c.notes);
        // Thirds of a beat are not exact in binary, so the beat gets a small tolerance. The pitch
        // gets 0.01 because the table gives it to two decimals.
        EXPECT_NEAR(notes.back().beat, c.lastBeat, 1e-9);
        EXPECT_NEAR(notes.back().hz, c.lastHz, 0.01f);
        EXPECT_FLOAT_EQ(notes.back().velocity, c.lastVelocity);
    }
}

TEST(Score, BadScoresAreRefusedAtTheirPlace) {
    struct Case {
        std::string text;
        const char *where;   // "LINE:COLUMN"
        const char *reason;  // part of the reason
    };
    // Columns count from 1, so the first note after "| " is at 3. A bad note is reported where it
    // starts, and a misplaced bar line at the bar line itself: in "| C4:1 D4 E4 F4 G4 |" the notes
    // take five beats and the closing bar stands at column 20. A part that ends inside a bar is
    // reported at its last note, one that does not fit the track's length at its part line.
    const Case cases[] = {
        {Score("part a\n| H4:4 |\n"), "4:3", "unknown note 'H4'"},
        {Score("part a\n| C4:2 C9:2 |\n"), "4:8", "unknown note 'C9'"},
        {Score("part a\n| C#:4 |\n"), "4:3", "unknown note 'C#'"},
        {Score("part a\n| c4:4 |\n"), "4:3", "unknown note 'c4'"},
        {Score("part a\n| C4:-1 D4:5 |\n"), "4:3", "a length must be above 0 beats, not '-1'"},
        {Score("part a\n| C4:0 D4:4 |\n"), "4:3", "a length must be above 0 beats"},
        {Score("part a\n| C4:1/0 D4:3 |\n"), "4:3", "a length must be above 0 beats"},
        {Score("part a\n| C4:two |\n"), "4:3", "a length needs beats"},
        {Score("part a\n| C4:65 |\n"), "4:3", "at most 64 beats"},
        {Score("part a\n| C4 D4 |\n"), "4:3", "the part's first note needs a length"},
        {Score("part a\n| C4:1@2 r:3 |\n"), "4:3", "velocity must be from 0 to 1"},
        {Score("part a\n| C4:1 :3 |\n"), "4:8", "a note needs a pitch"},
        {Score("part a\n| C4:1 D4 E4 F4 G4 |\n"), "4:20", "the bar line comes 1 beat into bar 2 (a bar holds 4 beats)"},
        {Score("part a\n| C4:4 | D4:3 |\n"), "4:15", "the bar line comes 3 beats into bar 2"},
        {Score("part a\n| C4:4 | D4:3\n"), "4:10", "part 'a' ends 3 beats into bar 2; a part is whole bars"},
        {Score("part a\npart d\n| x:4 |\n"), "3:1", "part 'a' holds no bars"},
        {Score("part d\n| x:4 | x:4 | x:4 |\npart a\n| C4:4 | D4:4 |\n"), "5:1",
         "part 'a' lasts 2 bars; the track's 3 bars are no whole number of them"},
        {Score("| C4:4 |\n"), "3:1", "bars come after a part line"},
        {Score("part nobody\n"), "3:6", "unknown instrument 'nobody'"},
        {Score("part a loud=2\n| C4:4 |\n"), "3:8", "unknown option 'loud=2' (level=)"},
        {"instrument a kazoo\n", "1:14", "unknown sound 'kazoo' (flute, organ, pad, brass, pluck, bell, bass, kick"},
        {"instrument a flute\ninstrument a bell\n", "2:12", "instrument 'a' is given twice"},
        {"instrument a/b flute\n", "1:12", "only letters, digits"},
        {"instrument a flute attack=9\n", "1:20", "attack must be from 0 to 5, not 9"},
        {"instrument a flute\ntempo 0\n", "2:7", "tempo must be from 20 to 300, not 0"},
        {"tempo fast\n", "1:7", "tempo needs a number, not 'fast'"},
        {"tempo 90\ntempo 100\n", "2:1", "'tempo' is given twice"},
        {"tempo 90 100\n", "1:10", "expected tempo BEATS_A_MINUTE"},
        {"meter 3.5\n", "1:7", "meter takes whole beats"},
        {"echo beats=1 feedback=1\n", "1:14", "feedback must be from 0 to 0.9"},
        {"volume 3\n", "1:1", "unknown statement 'volume'"},
        {"instrument a flute\n", "2:1", "the score has no parts"},
        // Three bars of half a minute each: the track passes a bank's cap in
        // its second bar, and the message points at that bar.
        {"tempo 20\nmeter 10\n" + Score("part a\n| C4:10 | D4:10 | E4:10 |\n"), "6:11",
         "the track passes the 2.5 MiB a bank holds in bar 2 (a bank holds 59.4 s at 22050 Hz; this track lasts 90 s)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        try {
            soundmake::ReadScore(c.text, "bad.score");
            // Reached just when ReadScore returned without throwing, which would mean that a bad
            // score was accepted.
            ADD_FAILURE() << "read";
        } catch (const std::runtime_error &e) {
            const std::string message = e.what();
            // rfind with position 0 can match at the very start alone, so this tests the prefix:
            // file name, line and column.
            EXPECT_EQ(message.rfind("bad.score:" + std::string(c.where) + ": ", 0), 0u) << message;
            EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        }
    }
}

TEST(Score, EverySoundStartsAndEndsOnSilenceAtItsPitch) {
    const std::vector<std::string> tonal{"flute", "organ", "pad", "brass", "pluck", "bell", "bass"};
    const std::vector<std::string> drums{"kick", "snare", "hat", "tom", "clank"};
    // Collects the samples of the sounds rendered so far, so that two names that give the same
    // sound are caught, across both groups.
    std::vector<std::vector<int16_t>> made;
    for (const std::vector<std::string> *kinds : {&tonal, &drums}) {
        for (const std::string &sound : *kinds) {
            SCOPED_TRACE(sound);
            EXPECT_NE(soundmake::ScoreSounds().find(sound), std::string::npos);
            // One second of A3 in a bar of four at sixty beats a minute.
            const std::vector<int16_t> pcm = soundmake::RenderScore(soundmake::ReadScore(
                "tempo 60\ninstrument i " + sound + "\npart i\n| A3:1 r:3 |\n", "one.score"));
            ASSERT_EQ(pcm.size(), size_t(4 * kRate));
            // The output is scaled so that its loudest sample sits at half of full scale, about
            // 16384, whichever sound is played.
            EXPECT_NEAR(Peak(pcm), 0.5 * 32767, 1.0);
            // No click where it starts, and silence long before the loop ends.
            EXPECT_EQ(pcm[0], 0);
            EXPECT_LT(std::abs(int(pcm[1])), 2000);
            // The note ends after one second, so the fourth second must hold nothing, not even the
            // end of a release.
            EXPECT_EQ(Peak(pcm, size_t(3 * kRate)), 0);
            if (kinds == &tonal) {
                // 220 Hz stands out over the semitones beside it.
                const size_t from = size_t(0.1 * kRate), to = size_t(0.9 * kRate);
                const double at = Strength(pcm, from, to, 220.0);
                // 1.0595 is about the twelfth root of two, so the neighbours are near 233.1 and
                // 207.6 Hz. The same window is used for all three, as Strength requires.
                EXPECT_GT(at, 4.0 * Strength(pcm, from, to, 220.0 * 1.0595));
                EXPECT_GT(at, 4.0 * Strength(pcm, from, to, 220.0 / 1.0595));
            }
            for (const std::vector<int16_t> &other : made) EXPECT_NE(pcm, other);
            made.push_back(pcm);
        }
    }
    const std::string sounds = soundmake::ScoreSounds();
    // ScoreSounds is a comma-separated list, so commas plus one gives the number of names. A sound
    // added to the program without being added to the lists above fails here.
    EXPECT_EQ(made.size(), size_t(std::count(sounds.begin(), sounds.end(), ',') + 1));
}

TEST(Score, TheLoopJoinsWithTheLastNoteRingingIntoTheFirst) {
    // Silent for three beats, then a low chord whose release and echo
    // outlast the bar: they belong over the start of the next pass. Low
    // and smooth, so that any jump at the seam would stand out.
    const std::string text = "tempo 120\necho beats=0.75 feedback=0.5 mix=0.5\n"
                             "instrument p pad release=1\npart p\n| r:3 A2+E3:1 |\n";
    const soundmake::Score score = soundmake::ReadScore(text, "seam.score");
    const std::vector<int16_t> pcm = soundmake::RenderScore(score);
    ASSERT_EQ(pcm.size(), size_t(kRate * 2));
    // Rendering the same score twice must give identical samples.
    EXPECT_EQ(pcm, soundmake::RenderScore(score));
    // The tail sounds over the head, well above nothing ...
    EXPECT_GT(Peak(pcm, 0, size_t(0.1 * kRate)), 1500);
    // ... and flows on from the last sample: across the seam the curve
    // steps and bends no more than it does just before and after it.
    const size_t n = pcm.size();
    // Indices wrap round, so step(0) measures the jump from the last sample to the first. Adding n
    // before subtracting 1 keeps the unsigned index from going below zero at i = 0.
    auto step = [&](size_t i) { return std::abs(int(pcm[i]) - int(pcm[(i + n - 1) % n])); };
    auto bend = [&](size_t i) { return std::abs(int(pcm[(i + 1) % n]) - 2 * int(pcm[i]) + int(pcm[(i + n - 1) % n])); };
    int steps = 0, bends = 0;
    // Starts at 2 because i = 1 would take in bend(n - 1), which already reaches across the seam
    // and would hide a fault there in its own yardstick.
    for (size_t i = 2; i < 200; ++i) {
        steps = std::max({steps, step(i), step(n - i)});
        bends = std::max({bends, bend(i), bend(n - i)});
    }
    EXPECT_LE(step(0), steps);
    // Two bends span the seam: the one centred on the first sample and the one centred on the
    // last.
    EXPECT_LE(std::max(bend(0), bend(n - 1)), bends);
}

TEST(Score, AListTakesAScoreAsASampleAndKeepsEveryBankUnderItsCap) {
    testkit::TempDir dir;
    // 35 s: one fits a bank, two do not.
    dir.Write("long.score", "tempo 60\nmeter 5\ninstrument a organ\npart a\n| A3:35 |\n");
    dir.Write("again.score", "tempo 60\nmeter 5\ninstrument a bell\npart a\n| A4:35 |\n");
    dir.Write("wrong.score", "instrument a organ\npart a\n\n| A3:2 Q3:2 |\n");
    soundmake::SoundList list(dir.Path());
    list.Statement({"category", "music"});
    list.Statement({"event", "Music/Long", "MusicHall.fsb", "long.score", "loop", "category=music"});
    EXPECT_EQ(list.Inputs(), std::vector<std::string>{dir.Path() + "/long.score"});
    const auto files = list.Files("tolvane");
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[1].first, "MusicHall.fsb");
    EXPECT_LE(files[1].second.size(), soundmake::kMaxBankBytes);
    // Just the sizes are compared, so a sample of zeros will do: 35 s at 22050 Hz, one channel,
    // named after the file without its extension.
    EXPECT_EQ(files[1].second.size(), formats::WriteSoundBank({formats::BankSample{
                                                                  "long", 22050, 1, std::vector<int16_t>(35 * 22050)}})
                                          .size());

    struct Bad {
        std::vector<std::string> event;
        const char *reason;
    };
    // Samples take two bytes, so 35 s come to 35 * 22050 * 2 = 1543500 bytes or 1.47 MiB, and two
    // such sounds to 2.94 MiB. The other two events fail while their score is read and name a bank
    // that does not exist yet.
    const Bad bad[] = {
        {{"event", "Music/Again", "MusicHall.fsb", "again.score"},
         "MusicHall.fsb would hold 2.94 MiB with 'again', past the 2.5 MiB a bank may hold"},
        {{"event", "Music/Wrong", "MusicVault.fsb", "wrong.score"}, "/wrong.score:4:8: unknown note 'Q3'"},
        {{"event", "Music/Gone", "MusicVault.fsb", "gone.score"}, "cannot read"},
    };
    for (const Bad &b : bad) {
        try {
            list.Statement(b.event);
            ADD_FAILURE() << b.reason;
        } catch (const std::runtime_error &e) {
            EXPECT_NE(std::string(e.what()).find(b.reason), std::string::npos) << e.what();
        }
    }
    // What was refused left the banks as they were.
    EXPECT_EQ(list.Banks(), std::vector<std::string>{"MusicHall.fsb"});
    EXPECT_EQ(list.Files("tolvane")[1].second, files[1].second);
}
