/*
 * Holds the property reading, tick arithmetic and fixed-function GL steps that the material kinds
 * have in common. At construction a kind looks up its textures and blend factors and may subscribe
 * to the tick; on a tick, ScrollStep turns the count into offsets; around a draw,
 * PushTextureScroll and PopTextureScroll apply and remove them. The functions keep no state of
 * their own, but the GL ones change the active texture unit or write to it.
 */
#include "code/game/materials/MaterialCommon.h"

#include <GLES/gl.h>

#include <boost/shared_ptr.hpp>
#include <cmath>
#include <cstdint>

#include "Engine/Application.h"
#include "Engine/GameInterface.h"
#include "Engine/Material.h"
#include "Engine/Texture.h"
#include "Math/MathDefs.h"
#include "Util/Log.h"

namespace materials {

void AddTextureByName(Material &material, int slot, const std::string &name) {
    boost::shared_ptr<Texture> texture;
    if (!name.empty() && gApplication) gApplication->GetResource(name, texture);
    material.AddTexture(slot, texture);
}

namespace {

struct NamedFactor {
    const char *name;
    unsigned int factor;
};

const NamedFactor kBlendFactors[] = {
    {"ZERO", GL_ZERO},
    {"ONE", GL_ONE},
    {"DST_COLOR", GL_DST_COLOR},
    {"ONE_MINUS_DST_COLOR", GL_ONE_MINUS_DST_COLOR},
    {"SRC_ALPHA_SATURATE", GL_SRC_ALPHA_SATURATE},
    {"SRC_ALPHA", GL_SRC_ALPHA},
    {"ONE_MINUS_SRC_ALPHA", GL_ONE_MINUS_SRC_ALPHA},
    {"DST_ALPHA", GL_DST_ALPHA},
    {"ONE_MINUS_DST_ALPHA", GL_ONE_MINUS_DST_ALPHA},
};

}  // namespace

bool BlendFactorByName(const std::string &name, unsigned int &factor) {
    for (const NamedFactor &entry : kBlendFactors) {
        if (name == entry.name) {
            factor = entry.factor;
            return true;
        }
    }
    return false;
}

void ReadBlendFactor(const Properties &props, const char *key, unsigned int &factor) {
    std::string name;
    props.Get<std::string>(key, name);
    // An empty name keeps the default without a warning.
    if (name.empty()) return;
    if (!BlendFactorByName(name, factor))
        Log(kLogError, "WARNING: unknown blend factor '%s' for '%s', keeping the default\n", name.c_str(), key);
}

void SubscribeFrameTick(EventClient<Properties> &client, EventClient<Properties>::Handler handler) {
    if (gGame) client.Subscribe(gGame, "FrameTick", handler);
}

float SinePulse(uint32_t tickCount) {
    // Tick 10 gives 40 degrees and tick 44 gives 176; tick 45 reaches 180, which wraps to 0.
    const uint32_t angle = (4u * tickCount) % 180u;
    return std::sin(float(angle) * TOLVANE_M_DEG2RAD);
}

float ScrollOffset(uint32_t tickCount, float speed) {
    // Ticks per texture width at 30 ticks a second. A speed of 0 divides to infinity and is caught
    // by the next check.
    const double ticks = 30.0 / double(speed);
    if (!std::isfinite(ticks)) return 0.0f;
    // Periods beyond the integer range: the texture practically stands still.
    const double limit = 2147483647.0;
    // Clamped before the cast, because converting an out-of-range double to an integer is
    // undefined. The lower bound is -INT32_MAX rather than INT32_MIN so that negating it below
    // cannot overflow.
    const int32_t period = ticks >= limit ? INT32_MAX : ticks <= -limit ? -INT32_MAX : int32_t(ticks);
    // Faster than a texture width a tick: there is no whole-tick period.
    if (period == 0) return 0.0f;
    // A negative speed runs the same period backwards.
    const uint32_t length = period > 0 ? uint32_t(period) : uint32_t(-period);
    // Speed 0.5 has a period of 60 ticks, so tick 75 gives 15 / 60 = 0.25, and speed -0.5 gives
    // -0.25. The period is cut to whole ticks: speed 0.7 takes 42, not 42.86.
    float offset = float(tickCount % length) / float(length);
    if (period < 0) offset = -offset;
    if (offset > 1.0f) offset = 0.0f;
    if (offset < -1.0f) offset = 0.0f;
    return offset;
}

void ScrollStep(uint32_t tickCount, float speedX, float speedY, float &offsetX, float &offsetY) {
    if (speedX != 0.0f) offsetX = ScrollOffset(tickCount, speedX);
    if (speedY != 0.0f) offsetY = ScrollOffset(tickCount, speedY);
}

void PushTextureScroll(unsigned int unit, float x, float y) {
    // The texture matrix stack belongs to the active unit, so the unit is chosen first. It stays
    // active afterwards, and callers that set up another unit must select it themselves.
    glActiveTexture(unit);
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glTranslatef(x, y, 0.0f);
    // Back to the modelview stack, so that later matrix calls do not land on the texture matrix.
    glMatrixMode(GL_MODELVIEW);
}

void PopTextureScroll(unsigned int unit) {
    glActiveTexture(unit);
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

void TexEnv(unsigned int name, unsigned int value) { glTexEnvf(GL_TEXTURE_ENV, name, GLfloat(value)); }

void ModulatePreviousOnUnit1() {
    // Unit 1 is still active on return, so a following TexEnv call would apply to it.
    glActiveTexture(GL_TEXTURE1);
    TexEnv(GL_TEXTURE_ENV_MODE, GL_COMBINE);
    TexEnv(GL_COMBINE_RGB, GL_MODULATE);
    TexEnv(GL_SRC0_RGB, GL_PREVIOUS);
    TexEnv(GL_OPERAND0_RGB, GL_SRC_COLOR);
    TexEnv(GL_SRC1_RGB, GL_TEXTURE);
    TexEnv(GL_OPERAND1_RGB, GL_SRC_COLOR);
}

void TexEnvRgbScale(float scale) { glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, scale); }

}  // namespace materials
