/*
 * Shows two logos one after the other, each faded in, held and faded out under a black cover. Tick
 * moves a stage counter from 0 to 6, driven by the inherited fader's alpha (0 clear, 1 black) and
 * a tick count that restarts with each stage. Draw reads that stage to pick the logo, and lays the
 * fader over it.
 */
#include "code/game/shell/SplashLogos.h"

#include <GLES/gl.h>

#include "Engine/Properties.h"
#include "Engine/Texture.h"
#include "System/SystemModuleGfx.h"
#include "code/game/level/OrthoPass.h"

namespace {

const float FADE_INC = 1.0f / 45.0f;
// The logo's last hold tick: the fade-out starts on the 80th.
const int32_t kHoldTicks = 79;

// Pairs with the corners in DrawLogo: y = 0 takes v = 1 and y = h takes v = 0, so v runs against
// y.
const float basicCoords[8] = {0, 1, 1, 1, 0, 0, 1, 0};

void DrawLogo(const Texture &logo) {
    const float w = float(logo.info.width);
    const float h = float(logo.info.height);
    const float corners[8] = {0, 0, w, 0, 0, h, w, h};
    glColor4f(1, 1, 1, 1);
    glActiveTexture(GL_TEXTURE0);
    glClientActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glBindTexture(GL_TEXTURE_2D, logo.info.glName);
    glVertexPointer(2, GL_FLOAT, 0, corners);
    glTexCoordPointer(2, GL_FLOAT, 0, basicCoords);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_TEXTURE_2D);
}

}  // namespace

SplashLogos::SplashLogos() {
    Properties props;
    props.Set("filename", "xo_logo.pvr");
    firstLogo.reset(new Texture(props));
    props.Set("filename", "wex_logo.pvr");
    secondLogo.reset(new Texture(props));
    StartFadeIn(FADE_INC);
}

// The second logo goes first, as it was made last.
SplashLogos::~SplashLogos() {
    secondLogo.reset();
    firstLogo.reset();
}

void SplashLogos::Tick() {
    ++stageTicks;
    // The fader steps before the switch, so the stage tests see this tick's alpha.
    ScreenFader::Tick();
    if (stage > 5) return;
    switch (stage) {
        case 0:
        case 3:
            if (alpha <= 0.0f) {
                ++stage;
                stageTicks = 0;
            }
            break;
        case 1:
        case 4:
            // The count was zeroed on entry and rises before this test, so it reads 1 on the
            // hold's first tick.
            if (stageTicks > kHoldTicks) {
                stageTicks = 0;
                ++stage;
                StartFadeOut(FADE_INC);
            }
            break;
        case 2:
            // The screen is black: the second logo can take the first's place.
            if (alpha >= 1.0f) {
                StartFadeIn(FADE_INC);
                stage = 3;
                stageTicks = 0;
            }
            break;
        case 5:
            if (alpha >= 1.0f) {
                stage = 6;
                stageTicks = 0;
            }
            break;
        default:
            break;
    }
}

void SplashLogos::Draw() {
    // Once stage 6 is reached no frame is begun or ended here.
    if (stage == 6 || !firstLogo || !secondLogo || !gGfx) return;
    gGfx->SetClearColor(0, 0, 0, 0);
    gGfx->FrameBegin();
    OrthoBegin();
    // Stages 0 to 2 belong to the first logo, 3 to 5 to the second.
    DrawLogo(stage < 3 ? *firstLogo : *secondLogo);
    ScreenFader::Draw();
    OrthoEnd();
    gGfx->FrameEnd(true);
}
