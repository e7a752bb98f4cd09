/*
 * Multiplies two textures in one pass, using units 0 and 1. The constructor reads a texture and a
 * pair of speeds for each layer; a single tick handler moves both layers, and the setup and
 * restore calls push and pop a texture matrix only for a layer that scrolls.
 */
#include "code/game/materials/MaterialDiffuseMulti.h"

#include <GLES/gl.h>

#include <string>

#include "code/game/materials/MaterialCommon.h"

using materials::TexEnv;

MaterialDiffuseMulti::MaterialDiffuseMulti(Properties &props) : Material(props) {
    std::string first;
    props.Get<std::string>("diffusemap1", first);
    materials::AddTextureByName(*this, 0, first);
    std::string second;
    props.Get<std::string>("diffusemap2", second);
    materials::AddTextureByName(*this, 1, second);
    props.Get<float>("scroll_x1", scrollSpeedX1);
    props.Get<float>("scroll_y1", scrollSpeedY1);
    props.Get<float>("scroll_x2", scrollSpeedX2);
    props.Get<float>("scroll_y2", scrollSpeedY2);
    // One scrolling layer is enough to need the tick; ScrollStep leaves an axis of speed 0 alone.
    if (Layer1Scrolls() || Layer2Scrolls())
        materials::SubscribeFrameTick(*this, fastdelegate::MakeDelegate(this, &MaterialDiffuseMulti::OnFrameTick));
}

MaterialDiffuseMulti::~MaterialDiffuseMulti() { UnSubscribeAllEvents(); }

void MaterialDiffuseMulti::OnFrameTick(Properties &) {
    materials::ScrollStep(tickCount, scrollSpeedX1, scrollSpeedY1, scrollOffsetX1, scrollOffsetY1);
    materials::ScrollStep(tickCount, scrollSpeedX2, scrollSpeedY2, scrollOffsetX2, scrollOffsetY2);
    // Raised once after both layers, so they stay in step: at tick 30, speeds 0.5 and 0.25 give
    // offsets 0.5 and 0.25.
    ++tickCount;
}

void MaterialDiffuseMulti::SetCombinerOperations() {
    glDisableClientState(GL_COLOR_ARRAY);
    if (Layer1Scrolls()) materials::PushTextureScroll(GL_TEXTURE0, scrollOffsetX1, scrollOffsetY1);
    if (Layer2Scrolls()) materials::PushTextureScroll(GL_TEXTURE1, scrollOffsetX2, scrollOffsetY2);

    // Neither the material's colour nor the vertex colours show.
    glActiveTexture(GL_TEXTURE0);
    // Replace passes the texel on untinted; the source and operand settings that follow are read
    // only in combine mode.
    TexEnv(GL_TEXTURE_ENV_MODE, GL_REPLACE);
    TexEnv(GL_SRC0_RGB, GL_TEXTURE);
    TexEnv(GL_OPERAND0_RGB, GL_SRC_COLOR);

    materials::ModulatePreviousOnUnit1();
}

void MaterialDiffuseMulti::RestoreStateSettings() {
    // Each unit has its own matrix stack, so the two pops do not depend on each other's order.
    if (Layer1Scrolls()) materials::PopTextureScroll(GL_TEXTURE0);
    if (Layer2Scrolls()) materials::PopTextureScroll(GL_TEXTURE1);
    Material::RestoreStateSettings();
}
