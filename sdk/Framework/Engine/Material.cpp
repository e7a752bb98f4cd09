/*
 * Sets the fixed-function OpenGL ES state for one draw and undoes it afterwards. The stream
 * setters enable client arrays and raise a flag for each; Begin reads the texture flags to choose
 * which units to texture, so the streams must be set before it. End switches both units off,
 * disables the flagged arrays and clears their flags for the next draw.
 */
#include "Engine/Material.h"

#include <GLES/gl.h>

#include "Engine/Properties.h"
#include "Engine/Texture.h"

Material::Material(Properties &props) : textures(2) {
    props.Get<std::string>("name", name);
    props.Get<float>("r", color[0]);
    props.Get<float>("g", color[1]);
    props.Get<float>("b", color[2]);
    props.Get<float>("a", color[3]);
    props.Get<bool>("twosided", twoSided);
}

Material::~Material() {}

bool Material::AddTexture(int slot, boost::shared_ptr<Texture> texture) {
    if (!texture) return false;
    // A texture that is not loaded, or a slot other than 0 and 1, is dropped here, yet the answer
    // is still true.
    if ((slot == 0 || slot == 1) && texture->loaded) textures[size_t(slot)] = texture;
    return true;
}

bool Material::TextureIsValid(int slot) {
    return (slot == 0 || slot == 1) && textures[size_t(slot)].get() != nullptr;
}

void Material::SetVertexStream(int size, unsigned int type, int stride, const void *pointer) {
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(size, type, stride, pointer);
    vertexStreamSet = true;
}

void Material::SetTextureStream(unsigned int unit, int size, unsigned int type, int stride, const void *pointer) {
    // Unsigned subtraction wraps for a unit below GL_TEXTURE0, so the single test against 1
    // refuses units on either side of the two.
    const unsigned int index = unit - GL_TEXTURE0;
    if (index > 1) return;
    glClientActiveTexture(unit);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(size, type, stride, pointer);
    textureStreamSet[index] = true;
}

void Material::SetColorStream(int size, unsigned int type, int stride, const void *pointer) {
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(size, type, stride, pointer);
    colorStreamSet = true;
}

// The size goes unused because OpenGL normals always have three components.
void Material::SetNormalStream(int, unsigned int type, int stride, const void *pointer) {
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(type, stride, pointer);
    normalStreamSet = true;
}

void Material::Begin() {
    for (unsigned int i = 0; i < 2; ++i) {
        glActiveTexture(GL_TEXTURE0 + i);
        const boost::shared_ptr<Texture> &t = textures[i];
        // Coordinates may be set for a unit whose slot is empty, as DrawMesh does for both units;
        // that unit is then disabled.
        if (t && t->loaded && textureStreamSet[i]) {
            glEnable(GL_TEXTURE_2D);
            if (gGfx) gGfx->BindTexture2D(i, t->info.glName);
            else glBindTexture(GL_TEXTURE_2D, t->info.glName);
        } else {
            glDisable(GL_TEXTURE_2D);
        }
    }
    glColor4f(color[0], color[1], color[2], color[3]);
    if (twoSided) glDisable(GL_CULL_FACE);
}

void Material::SetCombinerOperations() {}

void Material::End() {
    for (unsigned int i = 0; i < 2; ++i) {
        glActiveTexture(GL_TEXTURE0 + i);
        glDisable(GL_TEXTURE_2D);
    }
    RestoreStateSettings();
    RestoreStreamSettings();
    // Drawing with a colour array leaves the current colour undefined, so white is set again for
    // whatever draws next.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

void Material::RestoreStateSettings() {
    if (twoSided) glEnable(GL_CULL_FACE);
}

void Material::RestoreStreamSettings() {
    if (vertexStreamSet) {
        glDisableClientState(GL_VERTEX_ARRAY);
        vertexStreamSet = false;
    }
    for (unsigned int i = 0; i < 2; ++i) {
        if (!textureStreamSet[i]) continue;
        // Texturing follows the active unit while the coordinate array follows the client active
        // unit, so both have to be selected.
        glActiveTexture(GL_TEXTURE0 + i);
        glDisable(GL_TEXTURE_2D);
        glClientActiveTexture(GL_TEXTURE0 + i);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        textureStreamSet[i] = false;
    }
    if (colorStreamSet) {
        glDisableClientState(GL_COLOR_ARRAY);
        colorStreamSet = false;
    }
    if (normalStreamSet) {
        glDisableClientState(GL_NORMAL_ARRAY);
        normalStreamSet = false;
    }
}
