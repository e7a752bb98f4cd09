/*
 * Turns statements, already split into words, into the game's sound files: one event project and
 * the sample banks its events play from. SoundList::Statement passes a line to the category, synth
 * or event reader, and an event may only use categories and synths given before it, so the order
 * of statements matters. An event's sound comes from a WAV file, a rendered score or a waveform
 * that Synthesize computes, and is put into its bank once however many events share it. Files then
 * packs what has been gathered, while Banks only names the banks. A statement that can't be used
 * throws, with a message that tells the user what to change.
 */
#include "SoundMaker.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "Score.h"
#include "Synth.h"

namespace soundmake {

namespace {

// Rounds to the nearest frame, so a product that lands a hair under a whole number doesn't lose
// its last frame.
uint32_t Frames(float seconds) { return uint32_t(std::lround(seconds * float(kSynthRate))); }

// A frequency with a whole number of cycles in `seconds`, so a loop joins.
float WholeCycles(float hz, float seconds) { return std::fmax(1.0f, std::round(hz * seconds)) / seconds; }

// A sine under an exponential fade. At a decay of 80 the level falls to about 37% every 1/80 s, so
// the default 0.05 s ends near 2% of its starting level.
std::vector<float> Click(float pitch, float length, float decay) {
    std::vector<float> v;
    for (uint32_t i = 0; i < Frames(length); ++i) {
        const float t = float(i) / kSynthRate;
        v.push_back(0.6f * std::sin(kTau * pitch * t) * std::exp(-t * decay));
    }
    return v;
}

// Noise for the crack over a sine for the body. The noise fades one and a half times as fast, so
// the tail is mostly tone: at a decay of 12, after 0.3 s the sine is at about 2.7% and the noise
// at 0.5%.
std::vector<float> Shot(float pitch, float length, float decay) {
    std::vector<float> v;
    Noise noise;
    for (uint32_t i = 0; i < Frames(length); ++i) {
        const float t = float(i) / kSynthRate;
        const float body = std::sin(kTau * pitch * t) * std::exp(-t * decay);
        v.push_back(0.7f * (0.6f * noise() * std::exp(-t * decay * 1.5f) + 0.4f * body));
    }
    return v;
}

// A four-note figure over a drone, in a loop that joins.
std::vector<float> Music(float pitch, float length) {
    const float steps[] = {1.0f, 1.259921f, 1.498307f, 1.259921f};
    // At least 1, since the loop divides by it and takes remainders of it.
    const uint32_t frames = Frames(length), quarter = std::max(1u, frames / 4);
    const float drone = WholeCycles(pitch / 2.0f, length);
    std::vector<float> v;
    for (uint32_t i = 0; i < frames; ++i) {
        const float t = float(i) / kSynthRate;
        const float local = float(i % quarter) / kSynthRate;
        // The division by four drops a remainder, so the last frames can count as a fifth quarter.
        // With 10 frames a quarter is 2, and frame 9 gives 4, which min turns into 3, the last
        // entry of steps.
        const float lead = std::sin(kTau * pitch * steps[std::min(3u, i / quarter)] * t) * std::exp(-local * 4.0f);
        v.push_back(0.35f * lead + 0.15f * std::sin(kTau * drone * t));
    }
    return v;
}

// A tone gliding from pitch to `to`, fading at `decay`.
std::vector<float> Sweep(float pitch, float to, float length, float decay) {
    std::vector<float> v;
    const uint32_t frames = Frames(length);
    float phase = 0.0f;
    for (uint32_t i = 0; i < frames; ++i) {
        const float t = float(i) / kSynthRate;
        // Glides by equal ratios rather than equal steps in Hz: from 400 to 100, the halfway point
        // is 200, not 250. Both ends must be above zero, which Synthesize's lower limit of 20
        // ensures.
        const float hz = pitch * std::pow(to / pitch, float(i) / float(std::max(1u, frames)));
        v.push_back(0.6f * std::sin(phase) * std::exp(-t * decay));
        // The phase is summed frame by frame because the frequency changes: the sine of hz times t
        // would run at the wrong pitch and not at hz. Wrapping at one turn keeps the float small,
        // so long sounds don't lose precision.
        phase = std::fmod(phase + kTau * hz / kSynthRate, kTau);
    }
    FadeOut(v);
    return v;
}

// Noise below a cutoff of `pitch` Hz, fading at `decay`.
std::vector<float> FilteredNoise(float pitch, float length, float decay) {
    std::vector<float> v;
    Noise noise;
    LowPass low(pitch);
    for (uint32_t i = 0; i < Frames(length); ++i) {
        const float t = float(i) / kSynthRate;
        v.push_back(low(noise()) * std::exp(-t * decay));
    }
    // The cutoff decides how much of the noise gets through, so the level is set after filtering.
    // The fade comes last, to shape the end of the finished sound.
    Normalize(v, 0.7f);
    FadeOut(v);
    return v;
}

// Swelling low noise; its tail is crossfaded into its head so the loop joins.
std::vector<float> Wind(float pitch, float length) {
    const uint32_t frames = Frames(length), fade = frames / 8;
    Noise noise;
    LowPass low(pitch);
    std::vector<float> raw;
    // Makes an eighth more than the loop needs; the extra frames are what would have followed its
    // end. The swell goes through one cycle in `length`, so it has the same strength in the extra
    // frames as in the head they are mixed with.
    for (uint32_t i = 0; i < frames + fade; ++i) {
        const float t = float(i) / kSynthRate;
        raw.push_back(low(noise()) * (0.6f + 0.4f * std::sin(kTau * t / length)));
    }
    std::vector<float> v(raw.begin(), raw.begin() + frames);
    for (uint32_t i = 0; i < fade; ++i) {
        // Starts wholly on the extra frames and moves over to the head's own. Frame 0 becomes
        // raw[frames], the natural successor of the last frame, raw[frames - 1], so the jump back
        // to the start can't be heard.
        const float w = float(i) / float(fade);
        v[i] = raw[i] * w + raw[frames + i] * (1.0f - w);
    }
    Normalize(v, 0.5f);
    return v;
}

// A steady tone with two overtones, whole cycles long so the loop joins.
std::vector<float> Hum(float pitch, float length) {
    // A pitch of 110 over 1.25 s would be 137.5 cycles; it becomes 138, so the tone sounds at
    // 110.4 Hz. The overtones are whole multiples of it and so close their cycles too.
    const float hz = WholeCycles(pitch, length);
    std::vector<float> v;
    for (uint32_t i = 0; i < Frames(length); ++i) {
        const float t = float(i) / kSynthRate;
        v.push_back(0.3f * std::sin(kTau * hz * t) + 0.15f * std::sin(kTau * 2 * hz * t) +
                    0.08f * std::sin(kTau * 3 * hz * t));
    }
    return v;
}

// The fallback goes through the same test as a given value, so a default must lie within its own
// limits. Both limits are allowed values.
float Check(const std::optional<float> &value, float fallback, float low, float high, const char *what) {
    const float v = value.value_or(fallback);
    if (!std::isfinite(v) || v < low || v > high) {
        std::ostringstream range;
        range << what << " must be from " << low << " to " << high;
        throw std::runtime_error(range.str());
    }
    return v;
}

// A number from the text after "key=".
float Number(const std::string &text, const std::string &key) {
    // strtof stops at the first character it can't use, so anything left at `end`, as in "12x", is
    // refused. A value too large for a float comes back infinite and is refused as well.
    char *end = nullptr;
    const float v = std::strtof(text.c_str(), &end);
    if (text.empty() || *end || !std::isfinite(v)) throw std::runtime_error(key + " needs a number, not '" + text + "'");
    return v;
}

// Sets `rest` only on a match. "pitch=" with nothing after it does match and leaves `rest` empty,
// which Number then refuses.
bool HasPrefix(const std::string &word, const char *prefix, std::string &rest) {
    const size_t n = std::char_traits<char>::length(prefix);
    if (word.compare(0, n, prefix) != 0) return false;
    rest = word.substr(n);
    return true;
}

// Only the word is lowered, so `end` must be given in lower case. "Bang.WAV" ends with ".wav".
bool EndsWith(const std::string &word, const std::string &end) {
    if (word.size() < end.size()) return false;
    std::string ext = word.substr(word.size() - end.size());
    for (char &c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext == end;
}

bool IsWavName(const std::string &word) { return EndsWith(word, ".wav"); }
bool IsScoreName(const std::string &word) { return EndsWith(word, ".score"); }

// Cuts the folder first, so a dot in a folder's name does no harm, then the last extension:
// "music/a.b.score" gives "a.b". A bare ".wav" gives an empty name, which Event refuses.
std::string Stem(const std::string &file) {
    const size_t slash = file.find_last_of('/');
    const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// Three significant digits: 2621440 bytes read as "2.5 MiB".
std::string Mebibytes(size_t bytes) {
    std::ostringstream text;
    text.precision(3);
    text << double(bytes) / double(1 << 20) << " MiB";
    return text.str();
}

// What the game's reader refuses is refused here.
const size_t kMaxName = 255;

}  // namespace

// Event takes only these names, matched to the letter. kGameBankCount must equal the number of
// names: too small doesn't compile, too large leaves null pointers at the end that Event would
// compare and print.
const char *const kGameBanks[kGameBankCount] = {
    "DoNotCompress.fsb", "Environment.fsb", "Monsters.fsb",   "Player.fsb",     "Sentry.fsb",
    "Weapons.fsb",       "MusicLoop.fsb",   "MusicHall.fsb",  "MusicVault.fsb", "MusicStair.fsb",
    "MusicEmbers.fsb",   "MusicWorks.fsb",  "MusicBoss.fsb",  "MusicSomber.fsb"};

// Must be kept in step with the branches of Synthesize, which quotes it when a kind is unknown.
std::string SynthKinds() { return "click, shot, music, sweep, noise, wind, hum"; }

// Fills in each kind's defaults and checks the limits before any samples are made. A parameter the
// kind doesn't use is ignored, whatever its value, such as a decay given to a hum.
std::vector<int16_t> Synthesize(const std::string &kind, const SynthParams &p) {
    // Up to a minute: the banks stay small and the build quick.
    const float kLongest = 60.0f, kHighest = 11025.0f;
    std::vector<float> v;
    if (kind == "click") {
        v = Click(Check(p.pitch, 1800.0f, 20.0f, kHighest, "pitch"), Check(p.length, 0.05f, 0.001f, kLongest, "length"),
                  Check(p.decay, 80.0f, 0.0f, 1000.0f, "decay"));
    } else if (kind == "shot") {
        v = Shot(Check(p.pitch, 90.0f, 20.0f, kHighest, "pitch"), Check(p.length, 0.3f, 0.001f, kLongest, "length"),
                 Check(p.decay, 12.0f, 0.0f, 1000.0f, "decay"));
    } else if (kind == "music") {
        // Half the usual limit, because the figure climbs to about 1.5 times the pitch: 5512.5 Hz
        // reaches about 8260.
        v = Music(Check(p.pitch, 220.0f, 20.0f, kHighest / 2, "pitch"), Check(p.length, 2.0f, 0.1f, kLongest, "length"));
    } else if (kind == "sweep") {
        // Checked first because it is also the default for `to`: a sweep without to= holds one
        // pitch.
        const float pitch = Check(p.pitch, 440.0f, 20.0f, kHighest, "pitch");
        v = Sweep(pitch, Check(p.to, pitch, 20.0f, kHighest, "to"), Check(p.length, 0.3f, 0.001f, kLongest, "length"),
                  Check(p.decay, 4.0f, 0.0f, 1000.0f, "decay"));
    } else if (kind == "noise") {
        v = FilteredNoise(Check(p.pitch, 1000.0f, 20.0f, kHighest, "pitch"),
                          Check(p.length, 0.2f, 0.001f, kLongest, "length"), Check(p.decay, 20.0f, 0.0f, 1000.0f, "decay"));
    } else if (kind == "wind") {
        v = Wind(Check(p.pitch, 400.0f, 20.0f, kHighest, "pitch"), Check(p.length, 3.0f, 0.1f, kLongest, "length"));
    } else if (kind == "hum") {
        // A third of the usual limit, so that the overtone at three times the pitch stays within
        // 11025 Hz.
        v = Hum(Check(p.pitch, 110.0f, 20.0f, kHighest / 3, "pitch"), Check(p.length, 1.0f, 0.05f, kLongest, "length"));
    } else {
        throw std::runtime_error("unknown kind of sound '" + kind + "' (" + SynthKinds() + ")");
    }
    return ToPcm(v);
}

// Keeps the file's own rate and changes only the sample format and the number of channels. The
// buffer belongs to SDL and must be freed on every way out once the load has succeeded.
formats::BankSample LoadWav(const std::string &path) {
    SDL_AudioSpec spec;
    Uint8 *buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path.c_str(), &spec, &buffer, &length))
        throw std::runtime_error("cannot read " + path + ": " + SDL_GetError());
    // The game plays rates it can resample; anything else is refused here.
    if (spec.freq < 1000 || spec.freq > 192000 || spec.channels < 1) {
        SDL_FreeWAV(buffer);
        throw std::runtime_error("cannot use " + path + ": rate " + std::to_string(spec.freq) + " Hz, " +
                                 std::to_string(spec.channels) + " channels");
    }
    // One or two channels stay as they are; more are mixed down to two.
    const Uint8 channels = spec.channels > 2 ? 2 : spec.channels;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16LSB, channels, spec.freq) < 0) {
        SDL_FreeWAV(buffer);
        throw std::runtime_error("cannot convert " + path + ": " + SDL_GetError());
    }
    // SDL converts in place, so the buffer must have room for the largest stage: 8-bit samples,
    // for one, double in size. The vector also frees itself if a later step throws.
    std::vector<Uint8> work(size_t(length) * size_t(cvt.len_mult > 0 ? cvt.len_mult : 1));
    std::copy(buffer, buffer + length, work.begin());
    SDL_FreeWAV(buffer);
    cvt.buf = work.data();
    cvt.len = int(length);
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) throw std::runtime_error("cannot convert " + path);
    // len_cvt is set only by a conversion. A file already in the wanted format keeps its length as
    // read.
    const size_t bytes = cvt.needed ? size_t(cvt.len_cvt) : size_t(length);
    formats::BankSample sample;
    sample.rate = uint32_t(spec.freq);
    sample.channels = channels;
    sample.pcm.resize(bytes / 2);
    // Puts each sample together from its low and high byte, so the result is the same whatever the
    // machine's byte order.
    for (size_t i = 0; i < sample.pcm.size(); ++i)
        sample.pcm[i] = int16_t(uint16_t(work[2 * i]) | uint16_t(work[2 * i + 1]) << 8);
    return sample;
}

// With loadSamples false, no sound is read or made, so synth kinds and their limits go unchecked
// too. Statements are still recorded and Banks still answers, but the banks stay empty of samples.
SoundList::SoundList(const std::string &folder, bool loadSamples) : mFolder(folder), mLoad(loadSamples) {}

void SoundList::Statement(const std::vector<std::string> &words) {
    if (words.empty()) return;
    if (words[0] == "category")
        Category(words);
    else if (words[0] == "synth")
        SynthStatement(words);
    else if (words[0] == "event")
        Event(words);
    else
        throw std::runtime_error("unknown statement '" + words[0] + "' (category, synth or event)");
}

void SoundList::Category(const std::vector<std::string> &words) {
    if (words.size() < 2 || words.size() > 3) throw std::runtime_error("category NAME [PARENT]");
    formats::ProjectCategory c;
    c.name = words[1];
    if (words.size() == 3) c.parent = words[2];
    if (c.name.size() > kMaxName) throw std::runtime_error("category name too long");
    bool parentKnown = c.parent.empty() || c.parent == "master";
    for (const auto &known : mCategories) {
        if (known.name == c.name) throw std::runtime_error("category '" + c.name + "' given twice");
        parentKnown = parentKnown || known.name == c.parent;
    }
    if (c.name == "master") throw std::runtime_error("category 'master' is there already");
    // The new category isn't in the list yet, so it can't be its own parent, and parents always
    // come earlier: no cycle can form.
    if (!parentKnown) throw std::runtime_error("unknown parent category '" + c.parent + "' (give it first)");
    mCategories.push_back(c);
}

void SoundList::SynthStatement(const std::vector<std::string> &words) {
    if (words.size() < 3) throw std::runtime_error("synth NAME KIND [pitch=HZ] [to=HZ] [length=SECONDS] [decay=PER_SECOND]");
    const std::string &name = words[1];
    // Event tells files from synths by the ending alone, so a synth called "hit.wav" could never
    // be reached.
    if (IsWavName(name) || IsScoreName(name) || name.size() > kMaxName)
        throw std::runtime_error("a synthesised sound's name may not end in .wav or .score or be longer than 255");
    if (mSynths.count(name)) throw std::runtime_error("synth '" + name + "' given twice");
    Synth synth;
    synth.kind = words[2];
    // Options may come in any order; if one is repeated, the last counts.
    for (size_t i = 3; i < words.size(); ++i) {
        std::string rest;
        if (HasPrefix(words[i], "pitch=", rest))
            synth.params.pitch = Number(rest, "pitch");
        else if (HasPrefix(words[i], "to=", rest))
            synth.params.to = Number(rest, "to");
        else if (HasPrefix(words[i], "length=", rest))
            synth.params.length = Number(rest, "length");
        else if (HasPrefix(words[i], "decay=", rest))
            synth.params.decay = Number(rest, "decay");
        else
            throw std::runtime_error("unknown option '" + words[i] + "' (pitch=, to=, length=, decay=)");
    }
    // Made here, so that an error names this line.
    if (mLoad) synth.pcm = Synthesize(synth.kind, synth.params);
    // Stored only once the whole line has been accepted, so a failed statement leaves no half-made
    // synth behind.
    mSynths[name] = synth;
}

// Checks the path, bank and options first, then finds or adds the sample, and records the event
// last, so a refused statement adds no event.
void SoundList::Event(const std::vector<std::string> &words) {
    if (words.size() < 4) throw std::runtime_error("event PATH BANK SAMPLE [options]");
    formats::ProjectEvent e;
    e.path = words[1];
    e.bank = words[2];
    const std::string &source = words[3];
    if (e.path.front() == '/' || e.path.back() == '/' || e.path.find("//") != std::string::npos || e.path.size() > 1024)
        throw std::runtime_error("bad event path '" + e.path + "'");
    for (const auto &known : mEvents)
        if (known.path == e.path) throw std::runtime_error("event '" + e.path + "' given twice");
    if (std::find(std::begin(kGameBanks), std::end(kGameBanks), e.bank) == std::end(kGameBanks)) {
        std::string banks;
        for (const char *b : kGameBanks) banks += std::string(banks.empty() ? "" : ", ") + b;
        throw std::runtime_error("the game loads no bank '" + e.bank + "' (" + banks + ")");
    }
    for (size_t i = 4; i < words.size(); ++i) {
        std::string rest;
        if (words[i] == "3d") {
            e.flags |= formats::kSoundEvent3D;
        } else if (words[i] == "loop") {
            e.flags |= formats::kSoundEventLoop;
        } else if (HasPrefix(words[i], "volume=", rest)) {
            e.volume = Number(rest, "volume");
            if (e.volume < 0.0f || e.volume > 16.0f) throw std::runtime_error("volume must be from 0 to 16");
        } else if (HasPrefix(words[i], "category=", rest)) {
            e.category = rest;
            bool known = rest == "master";
            for (const auto &c : mCategories) known = known || c.name == rest;
            if (!known) throw std::runtime_error("unknown category '" + rest + "' (give it first)");
        } else {
            throw std::runtime_error("unknown option '" + words[i] + "' (3d, loop, volume=, category=)");
        }
    }
    const bool isFile = IsWavName(source) || IsScoreName(source);
    if (!isFile && !mSynths.count(source))
        throw std::runtime_error("'" + source + "' is neither a .wav or .score file nor a synth given above");
    const std::string name = isFile ? Stem(source) : source;
    if (name.empty() || name.size() > kMaxName) throw std::runtime_error("sample name empty or too long");
    // The source as written, with its bank, identifies a sample. A second event with the same pair
    // reuses it, while the same source in another bank is stored there again.
    const auto key = std::make_pair(e.bank, source);
    if (!mSampleOf.count(key)) {
        // A bank can't hold two samples of one name, and folders and endings are dropped from
        // names: "a/hit.wav" and "b/hit.wav" would both be "hit".
        for (const auto &used : mSampleOf)
            if (used.first.first == e.bank && used.second == name)
                throw std::runtime_error("two samples named '" + name + "' in " + e.bank);
        if (mLoad) {
            formats::BankSample sample;
            const std::string path = source[0] == '/' ? source : mFolder + "/" + source;
            if (IsWavName(source)) {
                sample = LoadWav(path);
                mInputs.push_back(path);
            } else {
                sample.rate = kSynthRate;
                sample.channels = 1;
                if (isFile) {
                    mInputs.push_back(path);
                    sample.pcm = RenderScore(LoadScore(path));
                } else {
                    sample.pcm = mSynths[source].pcm;
                }
            }
            sample.name = name;
            std::vector<formats::BankSample> &bank = mBanks[e.bank];
            bank.push_back(std::move(sample));
            // Packs the whole bank to learn its true size, headers included. A bank of exactly
            // 2621440 bytes still passes.
            const size_t bytes = formats::WriteSoundBank(bank).size();
            if (bytes > kMaxBankBytes) {
                // Takes the sample out again, and the bank too if this was its first, so that
                // mBanks is as it was before the statement.
                bank.pop_back();
                if (bank.empty()) mBanks.erase(e.bank);
                throw std::runtime_error(e.bank + " would hold " + Mebibytes(bytes) + " with '" + name +
                                         "', past the 2.5 MiB a bank may hold (give it a bank of its own, or shorten it)");
            }
        }
        // Named even when nothing is loaded: the banks an event fills are the outputs.
        mBanks[e.bank];
        // Set only after loading and the size check, so a sample that failed isn't taken for one
        // already in the bank.
        mSampleOf[key] = name;
    }
    e.sample = name;
    mEvents.push_back(e);
}

std::vector<std::pair<std::string, std::string>> SoundList::Files(const std::string &projectName) const {
    if (projectName.empty() || projectName.find('/') != std::string::npos || projectName.size() > kMaxName)
        throw std::runtime_error("the project needs a name without '/', at most 255 long");
    std::vector<std::pair<std::string, std::string>> files;
    try {
        // The writer reports bad input as std::invalid_argument; it is passed on as the
        // std::runtime_error used for the other faults here.
        files.emplace_back(projectName + ".fev", formats::WriteEventProject(projectName, mCategories, mEvents));
    } catch (const std::invalid_argument &e) {
        throw std::runtime_error(e.what());
    }
    for (const auto &bank : mBanks) files.emplace_back(bank.first, formats::WriteSoundBank(bank.second));
    return files;
}

std::vector<std::string> SoundList::Banks() const {
    std::vector<std::string> names;
    for (const auto &bank : mBanks) names.push_back(bank.first);
    return names;
}

}  // namespace soundmake
