#pragma once

#include "Target/desktop/GfxSurfaceHeadless.h"
#include "kit/ScopedEnv.h"
#include "kit/TempDir.h"

class TolvaneGame;

namespace testkit {

// The real game on the built resource folder, drawn on an off-screen
// 320 x 480 surface with both contexts on this thread, started up to the
// front end; debug output is off. Its documents folder is a fresh one of its
// own: a checkpoint left by a player or an earlier run would change what
// New Game asks. Given a window's size, each presented frame is drawn to an
// off-screen target of that size as the window draws it. For the benchmarks:
// it aborts when any of it fails.
class ShippedGame {
public:
    explicit ShippedGame(int shownWidth = 0, int shownHeight = 0);
    ~ShippedGame();
    ShippedGame(const ShippedGame &) = delete;
    ShippedGame &operator=(const ShippedGame &) = delete;

    TolvaneGame *game = nullptr;

private:
    TempDir documents;
    ScopedEnv env;
    GfxSurfaceHeadless surface{320, 480};
};

}  // namespace testkit
