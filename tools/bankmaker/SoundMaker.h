#pragma once
// Makes the game's event project and sound banks from statements of a sound
// list; the bank maker and the content builder share it. Samples come from
// WAV files or are synthesised from sines and seeded noise.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "formats/SoundBankWriter.h"

namespace soundmake {

// Synthesised sounds are mono at this rate, the rate the game mixes at.
constexpr uint32_t kSynthRate = 22050;

// What a synthesised sound may change; an empty value takes the kind's own.
struct SynthParams {
    std::optional<float> pitch;   // Hz
    std::optional<float> to;      // Hz a sweep ends at
    std::optional<float> length;  // seconds
    std::optional<float> decay;   // per second
};

// The kinds Synthesize knows, for messages: "click, shot, ...".
std::string SynthKinds();

// 16-bit mono samples at kSynthRate. Throws std::runtime_error for an
// unknown kind or a value out of range.
std::vector<int16_t> Synthesize(const std::string &kind, const SynthParams &params = SynthParams());

// Any WAV SDL reads, as 16-bit samples at its own rate, mixed down to
// stereo when it has more channels. Throws std::runtime_error.
formats::BankSample LoadWav(const std::string &path);

// The banks the game loads when it starts; events may name no other. Each
// holds at most kMaxBankBytes (Score.h).
constexpr size_t kGameBankCount = 14;
extern const char *const kGameBanks[kGameBankCount];

// The statements of a sound list, one at a time:
//   category NAME [PARENT]
//   synth NAME KIND [pitch=HZ] [to=HZ] [length=SECONDS] [decay=PER_SECOND]
//   event PATH BANK SAMPLE [volume=V] [3d] [loop] [category=NAME]
// SAMPLE is a WAV file (its name ends in ".wav", read from the list's
// folder), a score (".score", rendered; Score.h) or the NAME of a synth
// statement above.
class SoundList {
public:
    // loadSamples false: only the statements are checked and the banks
    // named; nothing is read or synthesised.
    explicit SoundList(const std::string &folder, bool loadSamples = true);

    // Throws std::runtime_error with the reason.
    void Statement(const std::vector<std::string> &words);

    // The event project (NAME.fev) first, then the banks by name. Throws
    // std::runtime_error for a bad project name.
    std::vector<std::pair<std::string, std::string>> Files(const std::string &projectName) const;
    // The banks the events fill, by name.
    std::vector<std::string> Banks() const;
    // The WAV files read.
    const std::vector<std::string> &Inputs() const { return mInputs; }
    size_t EventCount() const { return mEvents.size(); }

private:
    struct Synth {
        std::string kind;
        SynthParams params;
        std::vector<int16_t> pcm;
    };
    void Category(const std::vector<std::string> &words);
    void SynthStatement(const std::vector<std::string> &words);
    void Event(const std::vector<std::string> &words);

    std::string mFolder;
    bool mLoad;
    std::vector<formats::ProjectCategory> mCategories;
    std::vector<formats::ProjectEvent> mEvents;
    std::map<std::string, Synth> mSynths;
    std::map<std::string, std::vector<formats::BankSample>> mBanks;
    // Bank and sample word -> the sample's name in that bank.
    std::map<std::pair<std::string, std::string>, std::string> mSampleOf;
    std::vector<std::string> mInputs;
};

}  // namespace soundmake
