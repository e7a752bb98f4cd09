#include "Engine/MaterialBlank.h"

#include <GLES/gl.h>

#include "Engine/Properties.h"

MaterialBlank::MaterialBlank(Properties &props) : Material(props) {
    props.Get<float>("r", blankColor[0]);
    props.Get<float>("g", blankColor[1]);
    props.Get<float>("b", blankColor[2]);
    props.Get<float>("a", blankColor[3]);
}

MaterialBlank::~MaterialBlank() {}

// Only the active unit's texturing is switched off; twosided has no effect here.
void MaterialBlank::Begin() {
    glDisable(GL_TEXTURE_2D);
    glColor4f(blankColor[0], blankColor[1], blankColor[2], blankColor[3]);
}

// Disables the client arrays the draw enabled, so they don't leak into the
// next drawer's state.
void MaterialBlank::End() {
    RestoreStreamSettings();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}
