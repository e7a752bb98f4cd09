/*
 * Multiplies one texture by a grey level that the frame tick recomputes and the combiner setup
 * hands to GL as the current colour.
 */
#include "code/game/materials/MaterialGlow.h"

#include <GLES/gl.h>

#include <string>

#include "code/game/materials/MaterialCommon.h"

MaterialGlow::MaterialGlow(Properties &props) : Material(props) {
    std::string diffuse;
    props.Get<std::string>("diffusemap", diffuse);
    materials::AddTextureByName(*this, 0, diffuse);
    materials::SubscribeFrameTick(*this, fastdelegate::MakeDelegate(this, &MaterialGlow::OnFrameTick));
}

// No tick may reach a half-destroyed material.
MaterialGlow::~MaterialGlow() { UnSubscribeAllEvents(); }

void MaterialGlow::OnFrameTick(Properties &) {
    glow = materials::SinePulse(tickCount) + 0.5f;
    ++tickCount;
}

void MaterialGlow::SetCombinerOperations() {
    // While the colour array is on, GL takes each vertex's own colour and the glColor4f below has
    // no effect.
    glDisableClientState(GL_COLOR_ARRAY);
    glActiveTexture(GL_TEXTURE0);
    materials::TexEnv(GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glColor4f(glow, glow, glow, 1.0f);
}
