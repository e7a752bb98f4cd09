#pragma once
// The small pieces every synthesised sound is made of: seeded noise, a
// one-pole low-pass, and the last steps from floats to 16-bit samples.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "SoundMaker.h"

namespace soundmake {

const float kTau = 6.2831853f;

// Seeded, so a sound is the same in every build.
class Noise {
public:
    explicit Noise(uint32_t seed = 0) : mState(seed * 2654435761u + 12345u) {}
    float operator()() {
        mState = mState * 1664525u + 1013904223u;
        return float(mState >> 8) / float(1u << 23) - 1.0f;
    }

private:
    uint32_t mState;
};

// A one-pole low-pass at cutoff Hz.
class LowPass {
public:
    explicit LowPass(float cutoff) { Set(cutoff); }
    void Set(float cutoff) { mA = 1.0f - std::exp(-kTau * cutoff / float(kSynthRate)); }
    float operator()(float x) { return mY += mA * (x - mY); }

private:
    float mA = 0.0f;
    float mY = 0.0f;
};

// Scales the loudest sample to `peak`.
inline void Normalize(std::vector<float> &v, float peak) {
    float most = 0.0f;
    for (float x : v) most = std::fmax(most, std::fabs(x));
    if (most > 0.0f)
        for (float &x : v) x *= peak / most;
}

// Ends a sound on silence, so it never stops on a click.
inline void FadeOut(std::vector<float> &v) {
    const size_t n = std::min(v.size(), size_t(kSynthRate / 200));
    for (size_t i = 0; i < n; ++i) v[v.size() - 1 - i] *= float(i) / float(n);
}

inline std::vector<int16_t> ToPcm(const std::vector<float> &v) {
    std::vector<int16_t> pcm;
    pcm.reserve(v.size());
    for (float x : v) pcm.push_back(int16_t(std::lround(std::fmax(-1.0f, std::fmin(1.0f, x)) * 32767.0f)));
    return pcm;
}

}  // namespace soundmake
