/*
 * Switches on blending and one modulated texture for a draw and takes the blending down
 * afterwards, using two blend factors read once at construction.
 */
#include "code/game/materials/MaterialParticle.h"

#include <GLES/gl.h>

#include <string>

#include "Engine/Texture.h"
#include "System/SystemModuleGfx.h"
#include "code/game/materials/MaterialCommon.h"

// The factors start as ordinary alpha blending: a source alpha of 0.25 gives a quarter source and
// three quarters background.
MaterialParticle::MaterialParticle(Properties &props)
    : Material(props), srcBlend(GL_SRC_ALPHA), dstBlend(GL_ONE_MINUS_SRC_ALPHA) {
    blended = true;
    std::string diffuse;
    props.Get<std::string>("diffusemap", diffuse);
    materials::AddTextureByName(*this, 0, diffuse);
    materials::ReadBlendFactor(props, "srcblend", srcBlend);
    materials::ReadBlendFactor(props, "dstblend", dstBlend);
}

MaterialParticle::~MaterialParticle() {}

// Texturing goes on whether or not the emitter set a texture stream.
void MaterialParticle::SetCombinerOperations() {
    glEnable(GL_BLEND);
    glBlendFunc(srcBlend, dstBlend);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    // With slot 0 empty nothing is bound, and unit 0 keeps the texture it already had.
    if (const boost::shared_ptr<Texture> &texture = textures[0]) {
        if (gGfx) gGfx->BindTexture2D(0, texture->info.glName);
        else glBindTexture(GL_TEXTURE_2D, texture->info.glName);
    }
    materials::TexEnv(GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

void MaterialParticle::RestoreStateSettings() {
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    Material::RestoreStateSettings();
}
