#include "code/game/materials/MaterialDOT3.h"

#include <GLES/gl.h>

#include <string>

#include "code/game/materials/MaterialCommon.h"

using materials::TexEnv;

bool MaterialDOT3::sIsOverbrightEnabled = false;

MaterialDOT3::MaterialDOT3(Properties &props) : Material(props) {
    // One name for both maps: without "diffusemap" the normal map fills both slots.
    std::string map;
    props.Get<std::string>("normalmap", map);
    materials::AddTextureByName(*this, 0, map);
    props.Get<std::string>("diffusemap", map);
    materials::AddTextureByName(*this, 1, map);
    props.Get<bool>("worldtexture", isWorldTexture);
}

MaterialDOT3::~MaterialDOT3() {}

void MaterialDOT3::SetRgbScale(float scale) {
    if (scale == 1.0f || scale == 2.0f || scale == 4.0f) rgbScale = scale;
}

void MaterialDOT3::SetCombinerOperations() {
    if (alphaTestEnabled) {
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, alphaTestRef);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDisableClientState(GL_COLOR_ARRAY);
        // Darkens as the model fades.
        const float c = (1.0f - alphaTestRef) - 0.25f;
        glColor4f(c, c, c, 1.0f);
    }

    glActiveTexture(GL_TEXTURE0);
    TexEnv(GL_TEXTURE_ENV_MODE, GL_COMBINE);
    TexEnv(GL_COMBINE_RGB, GL_DOT3_RGB);
    TexEnv(GL_SRC0_RGB, GL_TEXTURE);
    TexEnv(GL_OPERAND0_RGB, GL_SRC_COLOR);
    TexEnv(GL_SRC1_RGB, GL_PRIMARY_COLOR);
    TexEnv(GL_OPERAND1_RGB, GL_SRC_COLOR);
    float scale = rgbScale;
    if (isWorldTexture && sIsOverbrightEnabled && scale < 4.0f) scale *= 2.0f;
    materials::TexEnvRgbScale(scale);

    materials::ModulatePreviousOnUnit1();
}

// Both units stay in combine mode: every kind sets the mode of the units it
// textures before it draws. Only the scale would leak into them.
void MaterialDOT3::RestoreStateSettings() {
    glActiveTexture(GL_TEXTURE0);
    materials::TexEnvRgbScale(1.0f);
    if (alphaTestEnabled) {
        glDisable(GL_ALPHA_TEST);
        glDisable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
    }
    Material::RestoreStateSettings();
}
