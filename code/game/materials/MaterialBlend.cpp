/*
 * Draws one texture blended over the frame. The constructor reads the texture, scroll speeds and
 * blend factors; each frame tick then moves the offsets, which SetCombinerOperations loads into
 * the texture matrix and RestoreStateSettings takes off again after the draw.
 */
#include "code/game/materials/MaterialBlend.h"

#include <GLES/gl.h>

#include <string>

#include "code/game/materials/MaterialCommon.h"

// Ordinary alpha blending stands unless the properties name other factors.
MaterialBlend::MaterialBlend(Properties &props)
    : Material(props), srcBlend(GL_SRC_ALPHA), dstBlend(GL_ONE_MINUS_SRC_ALPHA) {
    blended = true;
    std::string diffuse;
    props.Get<std::string>("diffusemap", diffuse);
    materials::AddTextureByName(*this, 0, diffuse);
    props.Get<float>("scroll_x", scrollSpeedX);
    props.Get<float>("scroll_y", scrollSpeedY);
    // Comes after the speeds are read, since Scrolls depends on them; a still texture takes no
    // ticks.
    if (Scrolls()) materials::SubscribeFrameTick(*this, fastdelegate::MakeDelegate(this, &MaterialBlend::OnFrameTick));
    materials::ReadBlendFactor(props, "srcblend", srcBlend);
    materials::ReadBlendFactor(props, "dstblend", dstBlend);
}

MaterialBlend::~MaterialBlend() { UnSubscribeAllEvents(); }

void MaterialBlend::OnFrameTick(Properties &) {
    // Uses the count before it is raised, so the first tick gives offset 0.
    materials::ScrollStep(tickCount, scrollSpeedX, scrollSpeedY, scrollOffsetX, scrollOffsetY);
    ++tickCount;
}

void MaterialBlend::SetCombinerOperations() {
    glEnable(GL_BLEND);
    glBlendFunc(srcBlend, dstBlend);
    glDisableClientState(GL_COLOR_ARRAY);
    if (Scrolls()) materials::PushTextureScroll(GL_TEXTURE0, scrollOffsetX, scrollOffsetY);
    glActiveTexture(GL_TEXTURE0);
    materials::TexEnv(GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

// Leaves the blend function at (ONE, ONE), as the other blending kinds do.
void MaterialBlend::RestoreStateSettings() {
    // Scrolls must answer as it did at the push, or the texture matrix stack goes out of balance.
    if (Scrolls()) materials::PopTextureScroll(GL_TEXTURE0);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    Material::RestoreStateSettings();
}
