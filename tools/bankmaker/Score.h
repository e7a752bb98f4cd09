#pragma once
// Music written as text: a score of instruments and parts, each part a run
// of notes in bars, rendered into one loop whose end flows into its start.
// content/sounds.md describes the text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace soundmake {

// What one bank may hold: every bank is loaded whole when the game starts.
constexpr size_t kMaxBankBytes = size_t(5) << 19;  // 2.5 MiB

// The sounds an instrument may take, for messages: "flute, organ, ...".
std::string ScoreSounds();

struct ScoreNote {
    double beat = 0.0;   // start, in beats from the part's start
    double beats = 0.0;  // how long it is held
    float hz = 0.0f;     // 0: the instrument's own pitch
    float velocity = 1.0f;
};

struct ScoreInstrument {
    std::string name;
    int sound = 0;
    float level = 1.0f;
    // Below 0: the sound's own.
    float attack = -1.0f, release = -1.0f;
};

struct ScorePart {
    int instrument = 0;
    float level = 1.0f;
    double beats = 0.0;  // whole bars; repeated to the track's length
    std::vector<ScoreNote> notes;
};

struct Score {
    float tempo = 120.0f;  // beats a minute
    int meter = 4;         // beats a bar
    float level = 0.5f;    // the loudest sample, of 1
    float echoBeats = 0.0f, echoFeedback = 0.0f, echoMix = 0.0f;
    std::vector<ScoreInstrument> instruments;
    std::vector<ScorePart> parts;
    double beats = 0.0;  // the track's length: its longest part

    double Seconds() const { return beats * 60.0 / tempo; }
    // Frames at kSynthRate.
    uint32_t Frames() const;
};

// Reads a score's text; `file` names it in messages. Throws
// std::runtime_error "FILE:LINE:COLUMN: reason" at the first fault.
Score ReadScore(const std::string &text, const std::string &file);
// Reads the file at `path`.
Score LoadScore(const std::string &path);

// 16-bit mono at kSynthRate, Frames() long, its loudest sample at the
// score's level. Notes ringing past the end sound over the start, and the
// echo runs round the loop, so the last sample flows into the first.
std::vector<int16_t> RenderScore(const Score &score);

}  // namespace soundmake
