/*
 * Draws a blended glow in one pulsing colour, which the frame tick drives and the texture's alpha
 * masks, then switches the blending off again.
 */
#include "code/game/materials/MaterialSentry.h"

#include <GLES/gl.h>

#include <string>

#include "code/game/materials/MaterialCommon.h"

using materials::TexEnv;

MaterialSentry::MaterialSentry(Properties &props) : Material(props) {
    std::string diffuse;
    props.Get<std::string>("diffusemap", diffuse);
    materials::AddTextureByName(*this, 0, diffuse);
    materials::SubscribeFrameTick(*this, fastdelegate::MakeDelegate(this, &MaterialSentry::OnFrameTick));
}

MaterialSentry::~MaterialSentry() { UnSubscribeAllEvents(); }

void MaterialSentry::OnFrameTick(Properties &) {
    // The pulse is taken before the count goes up, so the first tick samples 0.
    pulse = materials::SinePulse(tickCount);
    ++tickCount;
}

void MaterialSentry::SetCombinerOperations() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisableClientState(GL_COLOR_ARRAY);
    glColor4f(pulse * color[0], pulse * color[1], pulse * color[2], 1.0f);

    // The texture's alpha shapes the glow; its colour does not show.
    glActiveTexture(GL_TEXTURE0);
    TexEnv(GL_TEXTURE_ENV_MODE, GL_COMBINE);
    TexEnv(GL_COMBINE_RGB, GL_MODULATE);
    TexEnv(GL_SRC0_RGB, GL_TEXTURE);
    // The alpha stands in for red, green and blue alike: an alpha of 0.5 against a primary red of
    // 0.8 gives 0.4.
    TexEnv(GL_OPERAND0_RGB, GL_SRC_ALPHA);
    TexEnv(GL_SRC1_RGB, GL_PRIMARY_COLOR);
    TexEnv(GL_OPERAND1_RGB, GL_SRC_COLOR);

    // Unit 1 is switched off so that a texture left enabled there cannot alter the result.
    glActiveTexture(GL_TEXTURE1);
    glDisable(GL_TEXTURE_2D);
}

void MaterialSentry::RestoreStateSettings() {
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    Material::RestoreStateSettings();
}
