/*
 * Steps a particle's colour, alpha and scale through their key tracks. Tick adds the speed to the
 * time and moves each track's cursor; an Eval call then blends the cursor's key with the next one.
 * An empty track has null cursors and is skipped.
 */
#include "code/game/objects/ParticleAnimPlayer.h"

namespace {

// last is the final key, not one past it: three keys give first + 2, and a lone key makes cursor
// and last equal, so its track counts as finished at once.
template <class Key>
void PointAt(const Key *first, uint32_t count, const Key *&cursor, const Key *&last) {
    if (first && count > 0) {
        cursor = first;
        last = first + (count - 1);
    } else {
        cursor = last = nullptr;
    }
}

// The strict comparison keeps the cursor on its segment when time lands on the next key. With keys
// at 0, 10 and 20, time 10 stays on the first with a fraction of 10 / 10 = 1; time 11 moves on.
template <class Key>
void Advance(const Key *&cursor, const Key *last, float time) {
    if (!cursor) return;
    while (cursor < last && float(cursor[1].time) < time) ++cursor;
}

// Where time lies between the cursor's key and the next. Two keys on one
// frame would divide by zero: the later key's value is taken at once.
template <class Key>
float Fraction(const Key *cursor, float time) {
    uint32_t span = cursor[1].time - cursor[0].time;
    if (span == 0) return 1.0f;
    return (time - float(cursor[0].time)) / float(span);
}

}  // namespace

ParticleAnimPlayer::ParticleAnimPlayer(const ParticleAnimData *animData)
    : data(animData), time(0.0f), r(0.0f), g(0.0f), b(0.0f), alpha(0.0f), scale(0.0f), speed(1.0f), ticked(false) {
    PointAtTracks();
}

void ParticleAnimPlayer::PointAtTracks() {
    if (data) {
        PointAt(data->colorKeys, data->colorKeyCount, colorKey, lastColorKey);
        PointAt(data->alphaKeys, data->alphaKeyCount, alphaKey, lastAlphaKey);
        PointAt(data->scaleKeys, data->scaleKeyCount, scaleKey, lastScaleKey);
    } else {
        colorKey = lastColorKey = nullptr;
        alphaKey = lastAlphaKey = nullptr;
        scaleKey = lastScaleKey = nullptr;
    }
}

// Leaves the speed as set.
void ParticleAnimPlayer::Reset() {
    r = g = b = 0.0f;
    alpha = 0.0f;
    scale = 0.0f;
    PointAtTracks();
    time = 0.0f;
}

void ParticleAnimPlayer::Tick() {
    ticked = true;
    time += speed;
    TickColor();
    TickAlpha();
    TickScale();
}

void ParticleAnimPlayer::TickColor() { Advance(colorKey, lastColorKey, time); }
void ParticleAnimPlayer::TickAlpha() { Advance(alphaKey, lastAlphaKey, time); }
void ParticleAnimPlayer::TickScale() { Advance(scaleKey, lastScaleKey, time); }

void ParticleAnimPlayer::EvalColor() {
    if (!colorKey || colorKey == lastColorKey) return;
    const float e = Fraction(colorKey, time);
    r = colorKey[0].r + e * (colorKey[1].r - colorKey[0].r);
    g = colorKey[0].g + e * (colorKey[1].g - colorKey[0].g);
    b = colorKey[0].b + e * (colorKey[1].b - colorKey[0].b);
}

void ParticleAnimPlayer::EvalAlpha() {
    if (!alphaKey || alphaKey == lastAlphaKey) return;
    alpha = alphaKey[0].value + Fraction(alphaKey, time) * (alphaKey[1].value - alphaKey[0].value);
}

void ParticleAnimPlayer::EvalScale() {
    if (!scaleKey || scaleKey == lastScaleKey) return;
    scale = scaleKey[0].value + Fraction(scaleKey, time) * (scaleKey[1].value - scaleKey[0].value);
}

// Null equals null, so an empty track counts as finished.
bool ParticleAnimPlayer::IsFinished() const {
    return colorKey == lastColorKey && alphaKey == lastAlphaKey && scaleKey == lastScaleKey;
}
