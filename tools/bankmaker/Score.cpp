/*
 * Turns a score written as text into 16-bit samples that loop. ScoreReader takes the text a line
 * at a time, fills a Score with instruments, parts and notes timed in beats, and throws an error
 * with file, line and column at the first thing it cannot accept. RenderScore then makes each
 * different note once with Voice, adds it into a mix as long as the track wherever it is played,
 * and wraps what rings past the end round to the start. Echo, levelling and conversion follow in
 * that order. The reader's checks matter to the renderer, which relies on parts that fit the track
 * a whole number of times.
 */
#include "Score.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>
#include <stdexcept>
#include <tuple>

#include "Synth.h"

namespace soundmake {

namespace {

const double kPi = 3.14159265358979;
// Room in a bank for its header and one sample's name beside the sample.
const size_t kBankOverhead = 16 + 24 + 256;
// Slack for positions counted in bars: lengths such as 1/3 are not exact in a double, so whole
// bars are compared with this much give.
const double kTolerance = 1e-6;

// --- the sounds ---------------------------------------------------------------

enum Sound { kFlute, kOrgan, kPad, kBrass, kPluck, kBell, kBass, kKick, kSnare, kHat, kTom, kClank };

// The defaults of one sound. Release counts for tonal sounds only and length for drums only, so
// the other of the two is 0 in the table.
struct SoundInfo {
    const char *name;
    float hz;       // the pitch of 'x'
    float attack;   // seconds
    float release;  // seconds after the note's end; drums ring their own length
    float length;   // drums: how long they ring
};

// The rows stand in the order of the Sound enum. Instrument stores a row's index as the sound, and
// IsDrum, Tone and Drum compare that index with the enum, so a new sound goes in at the same place
// in both.
const SoundInfo kSounds[] = {
    {"flute", 440.0f, 0.06f, 0.15f, 0.0f}, {"organ", 440.0f, 0.01f, 0.08f, 0.0f},
    {"pad", 220.0f, 0.35f, 0.8f, 0.0f},    {"brass", 220.0f, 0.04f, 0.12f, 0.0f},
    {"pluck", 440.0f, 0.003f, 0.3f, 0.0f}, {"bell", 880.0f, 0.002f, 0.8f, 0.0f},
    {"bass", 110.0f, 0.006f, 0.06f, 0.0f}, {"kick", 55.0f, 0.001f, 0.0f, 0.5f},
    {"snare", 190.0f, 0.001f, 0.0f, 0.35f}, {"hat", 3000.0f, 0.001f, 0.0f, 0.15f},
    {"tom", 110.0f, 0.001f, 0.0f, 0.7f},   {"clank", 440.0f, 0.001f, 0.0f, 0.6f},
};
const int kSoundCount = int(sizeof kSounds / sizeof kSounds[0]);

// Holds only while the drums stand together at the end of the enum, from kKick on.
bool IsDrum(int sound) { return sound >= kKick; }

// A sine of `cycles` turns from a table: fast, and the same in every build.
class SineTable {
public:
    // One entry more than kSize, so that the last step has a right-hand neighbour to blend
    // towards.
    SineTable() {
        for (int i = 0; i <= kSize; ++i) mTable[i] = float(std::sin(2.0 * kPi * i / kSize));
    }
    // Takes whole turns off, then blends between two neighbouring entries: 1.25 cycles becomes
    // 0.25, which is entry 1024, the sine's top. A tiny negative input can round to a full turn,
    // and the min then keeps i + 1 inside the table.
    float operator()(double cycles) const {
        const double turn = cycles - std::floor(cycles);
        const double at = turn * kSize;
        const int i = std::min(kSize - 1, int(at));
        const float f = float(at - i);
        return mTable[i] + f * (mTable[i + 1] - mTable[i]);
    }

private:
    static const int kSize = 4096;
    float mTable[kSize + 1];
};

// The table is built on the first call and shared by every voice after that.
const SineTable &Sin() {
    static const SineTable table;
    return table;
}

// A saw with its steps smoothed over a sample, so high notes do not alias.
float Saw(double phase, double step) {
    // The plain saw jumps from 1 to -1 at the wrap. Within one step on either side a curve is
    // taken off, so that both sides meet at 0: at t = 0 the value -1 has -1 taken off and gives 0.
    // At a whole step from the wrap the correction is 0 again.
    double t = phase - std::floor(phase);
    double v = 2.0 * t - 1.0;
    if (t < step) {
        t /= step;
        v -= t + t - t * t - 1.0;
    } else if (t > 1.0 - step) {
        t = (t - 1.0) / step;
        v -= t * t + t + t + 1.0;
    }
    return float(v);
}

const double kNyquist = kSynthRate / 2.0;

// Partials: sines at ratios of a pitch, each fading at its own rate (per
// second; 0 holds).
struct Partial {
    // The ratio multiplies the note's pitch. A decay of 1.6 leaves e^-1.6, about a fifth, of the
    // partial after one second.
    float ratio, weight, decay;
};

// Partials stepped a sample at a time, each a point turning (and shrinking)
// round a circle: a few products a partial, no sine to look up.
class PartialBank {
public:
    void Add(double hz, float weight, float decay) {
        // Partials close to or above half the sample rate would fold back as false tones, so they
        // are left out, as is anything past the twelfth. The largest set used here is the pluck's
        // ten.
        if (hz > kNyquist * 0.9 || mCount == kMost) return;
        // The shrink for one sample is multiplied into the turn, so fading costs nothing extra
        // later. After kSynthRate samples the point has shrunk by e^-decay.
        const double turn = 2.0 * kPi * hz / kSynthRate, fade = std::exp(-double(decay) / kSynthRate);
        mCos[mCount] = fade * std::cos(turn);
        mSin[mCount] = fade * std::sin(turn);
        mX[mCount] = weight;
        // Each point starts on the x axis and the output is its y, so a partial rises from zero
        // without a click.
        mY[mCount] = 0.0;
        ++mCount;
    }
    void Add(const Partial *p, int count, double hz, float weight) {
        for (int k = 0; k < count; ++k) Add(p[k].ratio * hz, weight * p[k].weight, p[k].decay);
    }
    float operator()() {
        double v = 0.0;
        for (int k = 0; k < mCount; ++k) {
            // The new x waits in a local because the next line still needs the old one.
            const double x = mX[k] * mCos[k] - mY[k] * mSin[k];
            mY[k] = mX[k] * mSin[k] + mY[k] * mCos[k];
            mX[k] = x;
            v += mY[k];
        }
        return float(v);
    }

private:
    static const int kMost = 12;
    int mCount = 0;
    double mCos[kMost], mSin[kMost], mX[kMost], mY[kMost];
};

// The body of a tonal sound, a sample at a time, before its envelope.
class Tone {
public:
    // Organ, bell and pluck are set up here in full as partials; the other sounds are worked out
    // sample by sample in the call. A pluck's first partial fades at 2.4 a second and its tenth at
    // about 24, with a twentieth of the first one's weight.
    Tone(int sound, double hz, uint32_t seed)
        : mSound(sound), mHz(hz), mNoise(seed), mBreath(1800.0f), mLow1(Cutoff(0.0)), mLow2(Cutoff(0.0)) {
        if (sound == kOrgan) {
            static const Partial organ[] = {{1, 1.0f, 0}, {2, 0.5f, 0}, {3, 0.28f, 0}, {4, 0.18f, 0}, {6, 0.1f, 0}};
            mPartials.Add(organ, 5, hz, 0.55f);
        } else if (sound == kBell) {
            static const Partial bell[] = {{0.5f, 0.35f, 1.0f},  {1.0f, 1.0f, 1.6f},   {1.183f, 0.45f, 2.6f},
                                           {1.506f, 0.25f, 3.2f}, {2.0f, 0.5f, 4.0f},   {2.514f, 0.2f, 5.0f},
                                           {2.662f, 0.18f, 5.5f}, {3.011f, 0.15f, 6.0f}, {4.166f, 0.1f, 8.0f}};
            mPartials.Add(bell, 9, hz, 0.5f);
        } else if (sound == kPluck) {
            // Upper partials die first: bright at the pluck, mellow after.
            for (int k = 1; k <= 10; ++k)
                mPartials.Add(k * hz, 0.75f / std::pow(float(k), 1.3f), 1.5f + 0.9f * std::pow(float(k), 1.4f));
        }
    }

    // Must be called with i = 0, 1, 2 and so on: i only tells the time, while phases, filters and
    // partials move on by one sample a call.
    float operator()(uint32_t i) {
        const double t = double(i) / kSynthRate;
        switch (mSound) {
        case kFlute: {
            // The vibrato is 0.4 percent deep at most. It is absent for the first 0.15 s, half
            // there at 0.3 s and full from 0.45 s, so short notes stay steady.
            const double vibrato = 1.0 + 0.004 * Sin()(5.2 * t) * std::min(1.0, std::max(0.0, (t - 0.15) / 0.3));
            Advance(mPhase, mHz * vibrato / kSynthRate);
            return 0.8f * (Sin()(mPhase) + 0.18f * Sin()(2.0 * mPhase) + 0.06f * Sin()(3.0 * mPhase)) +
                   0.25f * mBreath(mNoise());
        }
        case kPad: {
            const double step = mHz / kSynthRate;
            // Two saws 0.3 percent above and below the pitch drift against each other: at 220 Hz
            // they run at 220.66 and 219.34 Hz and beat about 1.3 times a second.
            Advance(mPhase, step * 1.003);
            Advance(mPhase2, step * 0.997);
            return 1.4f * mLow2(mLow1(0.5f * (Saw(mPhase, step) + Saw(mPhase2, step))));
        }
        case kBrass: {
            // The cutoff moves slowly, so it is worked out only every sixteenth sample to save the
            // exponential and the filter setting. Sample 0 is among them.
            if (i % 16 == 0) {
                mLow1.Set(Cutoff(t));
                mLow2.Set(Cutoff(t));
            }
            const double vibrato = 1.0 + 0.003 * Sin()(5.5 * t) * std::min(1.0, std::max(0.0, (t - 0.3) / 0.3));
            const double step = mHz * vibrato / kSynthRate;
            Advance(mPhase, step);
            return 1.3f * mLow2(mLow1(Saw(mPhase, step)));
        }
        case kBass: {
            // As with the brass, the slow curves are renewed every sixteen samples. The body falls
            // from 1 towards 0.65, and the fourth harmonic that marks the start of the note dies
            // away much sooner.
            if (i % 16 == 0) {
                mBody = 0.65f + 0.35f * std::exp(-float(t) * 8.0f);
                mClick = 0.25f * std::exp(-float(t) * 25.0f);
            }
            Advance(mPhase, mHz / kSynthRate);
            return mBody * (Sin()(mPhase) + 0.4f * Sin()(2.0 * mPhase) + 0.15f * Sin()(3.0 * mPhase) +
                            mClick * Sin()(4.0 * mPhase));
        }
        default:  // organ, bell, pluck
            return mPartials();
        }
    }

private:
    // Takes off one turn at most, so a step has to be less than a whole turn. Keeping the phase
    // below 1 also keeps its precision in long notes.
    static void Advance(double &phase, double step) {
        phase += step;
        if (phase >= 1.0) phase -= 1.0;
    }
    // The brass opens as it is blown and settles.
    float Cutoff(double t) const {
        // A pad on 220 Hz is cut at 880 Hz; from 625 Hz upwards the cap of 2500 Hz holds.
        if (mSound == kPad) return float(std::min(mHz * 4.0, 2500.0));
        // The swell climbs from 0 to 1 in 0.06 s and then sinks towards 0.5. A 220 Hz note thus
        // opens from 264 Hz to 1364 Hz and settles near 814 Hz.
        const double swell = t < 0.06 ? t / 0.06 : 0.5 + 0.5 * std::exp(-(t - 0.06) * 6.0);
        return float(mHz * (1.2 + 5.0 * swell));
    }

    // The sound and the pitch stay declared before the filters: members are initialised in this
    // order, and the constructor starts mLow1 and mLow2 with Cutoff, which reads both.
    int mSound;
    double mHz;
    double mPhase = 0.0, mPhase2 = 0.0;
    float mBody = 1.0f, mClick = 0.0f;
    Noise mNoise;
    LowPass mBreath, mLow1, mLow2;
    PartialBank mPartials;
};

// One sample of a drum at time t. The noise, filters and partials belong to the caller and carry
// on from sample to sample, so the calls must run in order of time.
float Drum(int sound, double hz, double t, Noise &noise, LowPass &low, LowPass &high, PartialBank &metal) {
    const float ft = float(t);
    switch (sound) {
    case kKick:
        // The term added to t makes the pitch fall: it starts at three times hz and drops quickly
        // to hz, so 55 Hz begins at 165 Hz. A very short burst of noise gives the stroke its edge.
        return std::exp(-ft * 7.0f) * Sin()(hz * (t + 2.0 * (1.0 - std::exp(-t * 35.0)) / 35.0)) +
               0.3f * noise() * std::exp(-ft * 300.0f);
    case kSnare: {
        const float n = noise();
        // What the higher filter lets through less what the lower one does: with Voice's cutoffs,
        // roughly the band from 800 to 5000 Hz.
        const float band = low(n) - high(n);
        return 0.5f * Sin()(hz * t) * std::exp(-ft * 25.0f) + 1.6f * band * std::exp(-ft * 14.0f);
    }
    case kHat: {
        const float n = noise();
        // Noise less its low part leaves the high part, so the hat's pitch acts as the point where
        // it starts.
        return 0.9f * (n - low(n)) * std::exp(-ft * 40.0f);
    }
    case kTom:
        // The kick's falling pitch in a milder form: it starts at one and a half times hz, 165 Hz
        // for the tom's own 110.
        return std::exp(-ft * 6.0f) * Sin()(hz * (t + 0.5 * (1.0 - std::exp(-t * 20.0)) / 20.0)) +
               0.1f * low(noise()) * std::exp(-ft * 30.0f);
    default:  // kClank: a struck piece of metal
        return metal() + 0.4f * noise() * std::exp(-ft * 80.0f);
    }
}

// One note: its sound from the start of its attack to the end of its
// release, silent at both ends.
void Voice(const ScoreInstrument &ins, double hz, uint32_t gate, uint32_t seed, uint32_t longest, std::vector<float> &out) {
    const SoundInfo &info = kSounds[ins.sound];
    // A pitch of 0 is how the reader stores 'x', the instrument's own pitch.
    if (hz <= 0.0) hz = info.hz;
    // A negative attack or release stands for the sound's own value, so a written 0 remains a real
    // 0. The frame counts below are held to at least 1, as they are divided by.
    const float attack = ins.attack >= 0.0f ? ins.attack : info.attack;
    const float release = ins.release >= 0.0f ? ins.release : info.release;
    const uint32_t attackFrames = std::max(1u, uint32_t(attack * kSynthRate));
    out.clear();
    if (IsDrum(ins.sound)) {
        // A drum rings its own length however long the note is written. The caller passes the
        // track's length as the longest, so no voice laps itself in the loop.
        const uint32_t frames = std::min(longest, uint32_t(info.length * kSynthRate));
        out.reserve(frames);
        Noise noise(seed);
        // The snare takes the top of its band here and the hat its own pitch, up to 9000 Hz. Of
        // the others only the tom uses this filter.
        LowPass low(ins.sound == kSnare ? 5000.0f : ins.sound == kHat ? float(std::min(hz, 9000.0)) : 300.0f);
        LowPass high(800.0f);
        PartialBank metal;
        static const Partial clank[] = {
            {1.0f, 1.0f, 9.0f}, {1.52f, 0.7f, 12.0f}, {2.13f, 0.5f, 15.0f}, {2.71f, 0.4f, 18.0f}, {3.39f, 0.3f, 21.0f}};
        if (ins.sound == kClank) metal.Add(clank, 5, hz, 0.6f);
        for (uint32_t i = 0; i < frames; ++i)
            out.push_back(Drum(ins.sound, hz, double(i) / kSynthRate, noise, low, high, metal) *
                          std::min(1.0f, float(i) / float(attackFrames)));
    } else {
        const uint32_t releaseFrames = std::max(1u, uint32_t(release * kSynthRate));
        const uint32_t frames = std::min(longest, gate + releaseFrames);
        out.reserve(frames);
        // A note shorter than its attack is let go from the level it has reached: with a gate of
        // 100 frames and an attack of 400 that is 0.25. Starting the release from 1 would make a
        // jump.
        const float atGate = std::min(1.0f, float(gate) / float(attackFrames));
        Tone tone(ins.sound, hz, seed);
        for (uint32_t i = 0; i < frames; ++i) {
            float level;
            if (i < gate) {
                level = std::min(1.0f, float(i) / float(attackFrames));
            } else {
                // Squared, so the release drops fast and then lands softly: halfway through, a
                // quarter of the level is left.
                const float left = 1.0f - float(i - gate) / float(releaseFrames);
                level = atGate * left * left;
            }
            out.push_back(tone(i) * level);
        }
    }
    // Whatever cut it short, it ends on silence.
    FadeOut(out);
}

// An echo that runs round the loop: the loop is played twice through it and
// the second pass kept, so the echoes of the end sound over the start.
void Echo(std::vector<float> &mix, uint32_t delay, float feedback, float wet) {
    const size_t n = mix.size();
    // No echo is made for a delay of nothing, a delay as long as the loop or longer, or a mix of
    // 0. This also keeps the remainder by delay below from dividing by zero.
    if (delay == 0 || delay >= n || wet <= 0.0f) return;
    std::vector<float> line(delay, 0.0f), out(n);
    LowPass warm(3000.0f);
    for (size_t i = 0; i < 2 * n; ++i) {
        const float dry = mix[i % n];
        // The slot still holds what was written delay samples ago. It is read before it is written
        // again, which is what makes the echo late.
        float &slot = line[i % delay];
        const float echoed = slot;
        // The filter sits inside the feedback, so each repeat comes back duller than the one
        // before.
        slot = warm(dry + feedback * echoed);
        if (i >= n) out[i - n] = dry + wet * echoed;
    }
    mix.swap(out);
}

// --- the reader ---------------------------------------------------------------

struct Token {
    // The column counts from 1 and goes into the error messages.
    std::string text;
    int column;
};

// Words split at blanks; '|' is a word of its own; a '#' that starts a word
// starts a comment (a '#' inside one is a sharp).
std::vector<Token> Split(const std::string &line) {
    // A bar line needs no blanks round it: "| C4:1 F#3|" gives the words |, C4:1, F#3 and | at
    // columns 1, 3, 8 and 11.
    std::vector<Token> tokens;
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '|') {
            tokens.push_back({"|", int(i) + 1});
            ++i;
        } else {
            const size_t start = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '|') ++i;
            tokens.push_back({line.substr(start, i - start), int(start) + 1});
        }
    }
    return tokens;
}

// A stream writes 0.5 as "0.5", where std::to_string would give "0.500000" in the messages.
std::string Text(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

std::string Beats(double v) { return Text(v) + (v == 1.0 ? " beat" : " beats"); }

// The whole text has to be a number: "2x", an empty text, "inf" and "nan" are all refused. Use v
// only when the result is true.
bool ParseNumber(const std::string &text, double &v) {
    if (text.empty()) return false;
    char *end = nullptr;
    v = std::strtod(text.c_str(), &end);
    return *end == '\0' && std::isfinite(v);
}

// Reads one score, a statement a line, from top to bottom. mPosition is the beat reached in the
// part being read, and mPlaces runs in step with mScore.parts, so one index serves both. A reader
// keeps its state from line to line and therefore serves one text only.
class ScoreReader {
public:
    explicit ScoreReader(const std::string &file) : mFile(file) {}

    Score Read(const std::string &text) {
        std::istringstream in(text);
        std::string line;
        for (mLine = 1; std::getline(in, line); ++mLine) {
            const std::vector<Token> tokens = Split(line);
            if (!tokens.empty()) Statement(tokens);
        }
        // A part is closed by the next part line, and the last one has none after it. Finish
        // compares the lengths that this sets, so it has to come second.
        FinishPart();
        Finish();
        return mScore;
    }

private:
    struct Place {
        int line, column;
    };
    // Where each part was given and where each of its bars starts.
    struct PartPlaces {
        Place given;
        std::string name;
        std::vector<Place> bars;
    };

    // Every refusal ends here. It does not return, so the code after a call may take the tested
    // condition as met.
    [[noreturn]] void Fail(Place at, const std::string &why) const {
        throw std::runtime_error(mFile + ":" + std::to_string(at.line) + ":" + std::to_string(at.column) + ": " + why);
    }
    Place At(const Token &t) const { return {mLine, t.column}; }

    // Both ends of the range are allowed. The text may be just a piece of the word, such as what
    // follows '@'; the message still points at the start of the word.
    double Number(const Token &t, const std::string &text, const char *what, double low, double high) const {
        double v;
        if (!ParseNumber(text, v)) Fail(At(t), std::string(what) + " needs a number, not '" + text + "'");
        if (v < low || v > high)
            Fail(At(t), std::string(what) + " must be from " + Text(low) + " to " + Text(high) + ", not " + text);
        return v;
    }

    // A key=value option: the number it sets and its range.
    struct Option {
        const char *key;
        float *value;
        double low, high;
    };
    // The options after the statement's own words.
    void Options(const std::vector<Token> &tokens, size_t from, std::initializer_list<Option> options) const {
        // The key must match everything before the '=': "level=0.5" is found, while "lev=0.5" and
        // a bare "level" are refused with the list of known keys. If a key comes twice, the later
        // value stays.
        for (size_t i = from; i < tokens.size(); ++i) {
            const Token &t = tokens[i];
            const size_t eq = t.text.find('=');
            const Option *found = nullptr;
            std::string keys;
            for (const Option &o : options) {
                keys += std::string(keys.empty() ? "" : ", ") + o.key + "=";
                if (eq != std::string::npos && t.text.compare(0, eq, o.key) == 0) found = &o;
            }
            if (!found) Fail(At(t), "unknown option '" + t.text + "' (" + keys + ")");
            *found->value = float(Number(t, t.text.substr(eq + 1), found->key, found->low, found->high));
        }
    }

    void Once(const Token &t, bool &given) {
        if (given) Fail(At(t), "'" + t.text + "' is given twice");
        given = true;
    }

    void Count(const std::vector<Token> &tokens, size_t words, const char *usage) const {
        // The error points at the first word too many, or at the last word there is when some are
        // missing: for "tempo 90 5" at the 5, for "tempo" alone at that word.
        if (tokens.size() != words) Fail(At(tokens[std::min(tokens.size() - 1, words)]), std::string("expected ") + usage);
    }

    void Statement(const std::vector<Token> &tokens) {
        const Token &first = tokens[0];
        const std::string &word = first.text;
        // A line that begins with a bar line is music for the current part; any other line is
        // named by its first word.
        if (word == "|") {
            Bars(tokens);
            return;
        }
        if (word == "tempo") {
            Count(tokens, 2, "tempo BEATS_A_MINUTE");
            Once(first, mTempoGiven);
            mScore.tempo = float(Number(tokens[1], tokens[1].text, "tempo", 20, 300));
        } else if (word == "meter") {
            Count(tokens, 2, "meter BEATS_A_BAR");
            Once(first, mMeterGiven);
            const double m = Number(tokens[1], tokens[1].text, "meter", 1, 16);
            if (m != std::floor(m)) Fail(At(tokens[1]), "meter takes whole beats, not " + tokens[1].text);
            mScore.meter = int(m);
        } else if (word == "level") {
            Count(tokens, 2, "level LOUDEST");
            Once(first, mLevelGiven);
            mScore.level = float(Number(tokens[1], tokens[1].text, "level", 0.01, 1));
        } else if (word == "echo") {
            Once(first, mEchoGiven);
            // A bare "echo" already turns the echo on with these values. They are set before the
            // options are read, so that the options can replace them.
            mScore.echoBeats = 0.75f;
            mScore.echoFeedback = 0.3f;
            mScore.echoMix = 0.3f;
            Options(tokens, 1, {{"beats", &mScore.echoBeats, 0.05, 8},
                                {"feedback", &mScore.echoFeedback, 0, 0.9},
                                {"mix", &mScore.echoMix, 0, 1}});
        } else if (word == "instrument") {
            Instrument(tokens);
        } else if (word == "part") {
            Part(tokens);
        } else {
            Fail(At(first), "unknown statement '" + word + "' (tempo, meter, level, echo, instrument, part, or a bar line '|')");
        }
    }

    void Instrument(const std::vector<Token> &tokens) {
        if (tokens.size() < 3) Fail(At(tokens.back()), "expected instrument NAME SOUND [level=V] [attack=S] [release=S]");
        ScoreInstrument ins;
        ins.name = tokens[1].text;
        for (char c : ins.name)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-')
                Fail(At(tokens[1]), "an instrument's name holds only letters, digits, '_' and '-'");
        for (const ScoreInstrument &known : mScore.instruments)
            if (known.name == ins.name) Fail(At(tokens[1]), "instrument '" + ins.name + "' is given twice");
        // The sound is found by name and kept as its index in kSounds, which is also its enum
        // value.
        ins.sound = -1;
        for (int s = 0; s < kSoundCount; ++s)
            if (tokens[2].text == kSounds[s].name) ins.sound = s;
        if (ins.sound < 0) Fail(At(tokens[2]), "unknown sound '" + tokens[2].text + "' (" + ScoreSounds() + ")");
        Options(tokens, 3, {{"level", &ins.level, 0, 4}, {"attack", &ins.attack, 0, 5}, {"release", &ins.release, 0, 5}});
        mScore.instruments.push_back(ins);
    }

    void Part(const std::vector<Token> &tokens) {
        // The part before is closed first, while mPosition still tells where it ended.
        FinishPart();
        if (tokens.size() < 2) Fail(At(tokens[0]), "expected part INSTRUMENT [level=V]");
        ScorePart part;
        part.instrument = -1;
        for (size_t i = 0; i < mScore.instruments.size(); ++i)
            if (mScore.instruments[i].name == tokens[1].text) part.instrument = int(i);
        if (part.instrument < 0)
            Fail(At(tokens[1]), "unknown instrument '" + tokens[1].text + "' (give it first with an instrument line)");
        Options(tokens, 2, {{"level", &part.level, 0, 4}});
        mScore.parts.push_back(part);
        mPlaces.push_back(PartPlaces{At(tokens[0]), tokens[1].text, {}});
        mInPart = true;
        mPosition = 0.0;
        // A length is not handed from one part to the next, so the first note of each part must
        // give its own.
        mLastBeats = 0.0;
        mLast = At(tokens[0]);
    }

    // A note's pitch: a letter A to G, a sharp '#' or flat 'b', an octave 0
    // to 8 (A4 is 440 Hz).
    float Pitch(const Token &t, const std::string &name) const {
        // Semitones above C, in the order of the letters from A. Octaves start at C, so A4 is 12 *
        // 5 + 9 = 69, which gives 440 Hz, and Cb4 comes to 59, the same as B3.
        static const int kSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
        const std::string why = "unknown note '" + name + "' (a letter A to G, then # or b if wanted, then an octave 0 to 8)";
        if (name.size() < 2 || name.size() > 3 || name[0] < 'A' || name[0] > 'G') Fail(At(t), why);
        int semitone = kSemitone[name[0] - 'A'];
        size_t at = 1;
        if (name.size() == 3) {
            if (name[1] == '#')
                ++semitone;
            else if (name[1] == 'b')
                --semitone;
            else
                Fail(At(t), why);
            at = 2;
        }
        if (name[at] < '0' || name[at] > '8') Fail(At(t), why);
        const int midi = 12 * (name[at] - '0' + 1) + semitone;
        return float(440.0 * std::pow(2.0, (midi - 69) / 12.0));
    }

    // PITCH[:BEATS][@VELOCITY]; PITCH is r (a rest), x (the instrument's
    // own pitch) or notes joined by '+'.
    void Note(const Token &t) {
        std::string text = t.text;
        float velocity = 1.0f;
        const size_t at = text.find('@');
        if (at != std::string::npos) {
            velocity = float(Number(t, text.substr(at + 1), "velocity", 0, 1));
            text.erase(at);
        }
        // Without a length of its own a note takes that of the note or rest before it.
        double beats = mLastBeats;
        const size_t colon = text.find(':');
        if (colon != std::string::npos) {
            const std::string length = text.substr(colon + 1);
            const size_t slash = length.find('/');
            double top, bottom = 1.0;
            const bool ok = slash == std::string::npos
                                ? ParseNumber(length, top)
                                : ParseNumber(length.substr(0, slash), top) && ParseNumber(length.substr(slash + 1), bottom);
            if (!ok) Fail(At(t), "a length needs beats (2, 0.5 or 1/3), not '" + length + "'");
            if (top <= 0.0 || bottom <= 0.0)
                Fail(At(t), "a length must be above 0 beats, not '" + length + "'");
            beats = top / bottom;
            if (beats > 64.0) Fail(At(t), "a note lasts at most 64 beats, not '" + length + "'");
            text.erase(colon);
        } else if (beats <= 0.0) {
            Fail(At(t), "the part's first note needs a length, e.g. '" + text + ":1'");
        }
        if (text.empty()) Fail(At(t), "a note needs a pitch (e.g. C4, F#3+A3, x) or r for a rest");
        if (text != "r") {
            // One note is stored for each name between the '+' signs, all at the same position. A
            // '+' at the end leaves an empty name, which Pitch refuses.
            size_t from = 0;
            while (true) {
                const size_t plus = text.find('+', from);
                const std::string name = text.substr(from, plus == std::string::npos ? std::string::npos : plus - from);
                ScoreNote note;
                note.beat = mPosition;
                note.beats = beats;
                note.velocity = velocity;
                note.hz = name == "x" ? 0.0f : Pitch(t, name);
                mScore.parts.back().notes.push_back(note);
                if (plus == std::string::npos) break;
                from = plus + 1;
            }
        }
        // Moves on once for the whole chord, and for a rest as well, whose length the next note
        // can take over too.
        mPosition += beats;
        mLastBeats = beats;
        mLast = At(t);
    }

    void Bars(const std::vector<Token> &tokens) {
        if (!mInPart) Fail(At(tokens[0]), "bars come after a part line");
        const double meter = mScore.meter;
        for (const Token &t : tokens) {
            if (t.text == "|") {
                // A bar line is accepted wherever the position is a whole number of bars, so the
                // ones that open and close a line both pass. In a meter of 4, position 7 is 1.75
                // bars and is reported as 3 beats into bar 2.
                const double bars = mPosition / meter;
                const double whole = std::round(bars);
                if (std::fabs(bars - whole) > kTolerance) {
                    const double full = std::floor(bars + kTolerance);
                    Fail(At(t), "the bar line comes " + Beats(mPosition - full * meter) + " into bar " + Text(full + 1) +
                                    " (a bar holds " + Beats(meter) + ")");
                }
                // Puts the position exactly on the bar, so that small errors from lengths like 1/3
                // do not add up over a long part.
                mPosition = whole * meter;
                continue;
            }
            // The first note of a bar marks where the bar starts.
            const double bar = std::floor(mPosition / meter + kTolerance);
            // A note may last over several bars. After one of 8 beats in a meter of 4, the next
            // word is marked as the place of both bar 2 and bar 3, so the list has no gaps.
            std::vector<Place> &bars = mPlaces.back().bars;
            while (double(bars.size()) <= bar) bars.push_back(At(t));
            Note(t);
        }
    }

    void FinishPart() {
        // Does nothing when no part is open, as before the first part line.
        if (!mInPart) return;
        mInPart = false;
        const PartPlaces &places = mPlaces.back();
        if (mPosition <= 0.0) Fail(places.given, "part '" + places.name + "' holds no bars");
        const double bars = mPosition / mScore.meter;
        if (std::fabs(bars - std::round(bars)) > kTolerance) {
            const double full = std::floor(bars);
            Fail(mLast, "part '" + places.name + "' ends " + Beats(mPosition - full * mScore.meter) + " into bar " +
                            Text(full + 1) + "; a part is whole bars");
        }
        // Stores the exact whole number of bars, on which the repeat count in Finish and
        // RenderScore is based.
        mScore.parts.back().beats = std::round(bars) * mScore.meter;
    }

    void Finish() {
        if (mScore.parts.empty()) Fail({mLine, 1}, "the score has no parts");
        // The longest part sets the track's length and the others repeat to fill it: in 8 bars a
        // part of 4 plays twice, while one of 3 is refused.
        size_t longest = 0;
        for (size_t i = 0; i < mScore.parts.size(); ++i)
            if (mScore.parts[i].beats > mScore.parts[longest].beats) longest = i;
        mScore.beats = mScore.parts[longest].beats;
        for (size_t i = 0; i < mScore.parts.size(); ++i) {
            const double times = mScore.beats / mScore.parts[i].beats;
            if (std::fabs(times - std::round(times)) > kTolerance)
                Fail(mPlaces[i].given, "part '" + mPlaces[i].name + "' lasts " + Text(mScore.parts[i].beats / mScore.meter) +
                                           " bars; the track's " + Text(mScore.beats / mScore.meter) +
                                           " bars are no whole number of them");
        }
        // A track past a bank's cap is refused in the bar where it passes it.
        const double most = double(kMaxBankBytes - kBankOverhead) / 2.0;
        if (mScore.Frames() > most) {
            const double framesPerBar = mScore.meter * 60.0 / mScore.tempo * kSynthRate;
            // Counts from 0, so the message adds 1. The place comes from the longest part, whose
            // bars reach the track's end, and is held to the last one marked, because a long final
            // note can cover bars without a mark.
            const size_t bar = size_t(most / framesPerBar);
            const std::vector<Place> &bars = mPlaces[longest].bars;
            Fail(bars[std::min(bar, bars.size() - 1)],
                 "the track passes the 2.5 MiB a bank holds in bar " + std::to_string(bar + 1) + " (a bank holds " +
                     Text(std::floor(most / kSynthRate * 10) / 10) + " s at " + std::to_string(kSynthRate) +
                     " Hz; this track lasts " + Text(std::round(mScore.Seconds() * 10) / 10) + " s)");
        }
    }

    std::string mFile;
    int mLine = 0;
    Score mScore;
    std::vector<PartPlaces> mPlaces;
    bool mInPart = false;
    double mPosition = 0.0, mLastBeats = 0.0;
    Place mLast{0, 0};
    bool mTempoGiven = false, mMeterGiven = false, mLevelGiven = false, mEchoGiven = false;
};

}  // namespace

// Lists the names in the table's order; the reader shows them when a sound is unknown.
std::string ScoreSounds() {
    std::string names;
    for (const SoundInfo &s : kSounds) names += std::string(names.empty() ? "" : ", ") + s.name;
    return names;
}

uint32_t Score::Frames() const {
    // Held at four thousand million, because turning a larger double into 32 bits would be
    // undefined. Such a track is still seen as too long by Finish.
    const double frames = std::round(Seconds() * kSynthRate);
    return frames > 4e9 ? 4000000000u : uint32_t(frames);
}

// Each text gets a new reader, so nothing carries over from one score to another. The file name is
// used only in messages, and a bad score throws std::runtime_error.
Score ReadScore(const std::string &text, const std::string &file) { return ScoreReader(file).Read(text); }

// Throws when the file cannot be opened, and otherwise whatever ReadScore throws, with the path in
// front of the place.
Score LoadScore(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return ReadScore(text.str(), path);
}

std::vector<int16_t> RenderScore(const Score &score) {
    const uint32_t n = score.Frames();
    std::vector<float> mix(n, 0.0f);
    const double framesPerBeat = 60.0 / score.tempo * kSynthRate;
    // A note played again is the same sound: made once. A drum has a few
    // strokes it takes in turn, so that a run of them is not a machine's.
    std::map<std::tuple<int, float, uint32_t, uint32_t>, std::vector<float>> made;
    // Counted by instrument, not by part, so two parts that share a drum go on through the same
    // four strokes.
    std::vector<uint32_t> strokes(score.instruments.size(), 0);
    for (const ScorePart &part : score.parts) {
        const ScoreInstrument &ins = score.instruments[size_t(part.instrument)];
        const long times = std::lround(score.beats / part.beats);
        for (long r = 0; r < times; ++r) {
            for (const ScoreNote &note : part.notes) {
                // Each start is worked out from its beat rather than added up, so rounding does
                // not drift over the track. The remainder brings a start that rounds up to the
                // very end back to frame 0.
                const uint32_t start = uint32_t(std::llround((double(r) * part.beats + note.beat) * framesPerBeat)) % n;
                const uint32_t gate = std::max(1u, uint32_t(std::llround(note.beats * framesPerBeat)));
                const bool drum = IsDrum(ins.sound);
                const uint32_t stroke = drum ? strokes[size_t(part.instrument)]++ % 4 : 0;
                // The key holds what changes the sound itself. Level and velocity are left out, as
                // they are applied in the mixing, and a drum's gate is too, as it rings its own
                // length. It names the instrument rather than the sound because attack and release
                // may differ.
                const auto key = std::make_tuple(part.instrument, note.hz, drum ? 0 : gate, stroke);
                auto found = made.find(key);
                if (found == made.end()) {
                    found = made.emplace(key, std::vector<float>()).first;
                    // Four seeds for each instrument, with no overlap: instrument 0 has 1 to 4 and
                    // instrument 1 has 5 to 8. They depend on nothing else, so the same score gets
                    // the same noise each time.
                    Voice(ins, note.hz, gate, uint32_t(part.instrument) * 4 + stroke + 1, n, found->second);
                }
                const float gain = ins.level * part.level * note.velocity;
                // What rings past the end sounds over the start.
                uint32_t at = start;
                for (float v : found->second) {
                    mix[at] += gain * v;
                    if (++at == n) at = 0;
                }
            }
        }
    }
    // The echo comes before the levelling because it adds to the peaks, and the score's level is
    // meant for the finished mix.
    Echo(mix, uint32_t(std::lround(score.echoBeats * framesPerBeat)), score.echoFeedback, score.echoMix);
    Normalize(mix, score.level);
    return ToPcm(mix);
}

}  // namespace soundmake
