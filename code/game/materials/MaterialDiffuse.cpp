/*
 * Draws one texture without blending, tinted by the current colour. Frame ticks advance the scroll
 * offsets only when a speed was given, and the setup and restore calls around a draw put the
 * offset on the texture matrix and take it off.
 */
#include "code/game/materials/MaterialDiffuse.h"

#include <GLES/gl.h>

#include <string>

#include "code/game/materials/MaterialCommon.h"

MaterialDiffuse::MaterialDiffuse(Properties &props) : Material(props) {
    std::string diffuse;
    props.Get<std::string>("diffusemap", diffuse);
    materials::AddTextureByName(*this, 0, diffuse);
    props.Get<float>("scroll_x", scrollSpeedX);
    props.Get<float>("scroll_y", scrollSpeedY);
    if (Scrolls()) materials::SubscribeFrameTick(*this, fastdelegate::MakeDelegate(this, &MaterialDiffuse::OnFrameTick));
}

// Ends the tick subscription so that no tick is delivered to a destroyed material.
MaterialDiffuse::~MaterialDiffuse() { UnSubscribeAllEvents(); }

void MaterialDiffuse::OnFrameTick(Properties &) {
    materials::ScrollStep(tickCount, scrollSpeedX, scrollSpeedY, scrollOffsetX, scrollOffsetY);
    ++tickCount;
}

void MaterialDiffuse::SetCombinerOperations() {
    // With the array off, modulation uses the one current colour instead of the vertex colours.
    glDisableClientState(GL_COLOR_ARRAY);
    glActiveTexture(GL_TEXTURE0);
    materials::TexEnv(GL_TEXTURE_ENV_MODE, GL_MODULATE);
    if (Scrolls()) materials::PushTextureScroll(GL_TEXTURE0, scrollOffsetX, scrollOffsetY);
}

void MaterialDiffuse::RestoreStateSettings() {
    if (Scrolls()) materials::PopTextureScroll(GL_TEXTURE0);
    Material::RestoreStateSettings();
}
