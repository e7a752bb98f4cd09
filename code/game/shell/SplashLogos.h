#pragma once
#include <cstdint>
#include <memory>

#include "code/game/level/ScreenFader.h"

class Texture;

// Two logos, each faded in from black, held for 80 ticks and faded out to
// black; the fader is the black overlay itself. It draws and presents whole
// frames of its own: call Tick, then Draw, once per tick until IsFinished.
// Game thread only, and never inside another frame.
class SplashLogos : public ScreenFader {
public:
    SplashLogos();
    ~SplashLogos();
    SplashLogos(const SplashLogos &) = delete;
    SplashLogos &operator=(const SplashLogos &) = delete;

    void Tick();
    void Draw();
    bool IsFinished() const { return stage == 6; }

    std::unique_ptr<Texture> firstLogo;
    std::unique_ptr<Texture> secondLogo;
    int32_t stageTicks = 0;
    // 0-2 the first logo in, held, out; 3-5 the second; 6 finished.
    int32_t stage = 0;
};
