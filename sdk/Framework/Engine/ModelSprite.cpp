/*
 * Builds a four-vertex quad once, in the constructor, from the size in the bag. Each draw then
 * points the material at the interleaved vertices, and the indexed draw call runs between its
 * Begin and End.
 */
#include "Engine/ModelSprite.h"

#include <GLES/gl.h>

#include "Engine/Material.h"
#include "Engine/Properties.h"

ModelSprite::ModelSprite(Properties &props) : Model(props), billboard(false), width(0.0f), height(0.0f) {
    props.Get("billboard", billboard);
    props.GetRequired("width", width);
    props.GetRequired("height", height);
    // A missing size is only reported: it stays 0 and the quad has no area. A width of 4 puts x at
    // -2 and 2.
    float w = width * 0.5f;
    float h = height * 0.5f;
    quad.vertices.reserve(4);
    quad.vertices.push_back(VertexPosTex(-w, -h, 0.0f, 0.0f, 0.0f));
    quad.vertices.push_back(VertexPosTex(-w, h, 0.0f, 0.0f, 1.0f));
    quad.vertices.push_back(VertexPosTex(w, -h, 0.0f, 1.0f, 0.0f));
    quad.vertices.push_back(VertexPosTex(w, h, 0.0f, 1.0f, 1.0f));
    // Both triangles share the edge 1-2 and wind the same way, clockwise seen from +Z.
    indices.indices = {0, 1, 2, 2, 1, 3};
}

ModelSprite::~ModelSprite() {}

void ModelSprite::Draw() {
    boost::shared_ptr<Material> material = GetMaterial();
    if (!material) return;
    const int stride = sizeof(VertexPosTex);
    const unsigned char *vertices = reinterpret_cast<const unsigned char *>(quad.vertices.data());
    material->SetVertexStream(3, GL_FLOAT, stride, vertices);
    // 12 bytes skip the three position floats, so this offset must follow the layout of
    // VertexPosTex.
    material->SetTextureStream(GL_TEXTURE0, 2, GL_FLOAT, stride, vertices + 12);
    material->Begin();
    material->SetCombinerOperations();
    glDrawElements(GL_TRIANGLES, GLsizei(indices.indices.size()), GL_UNSIGNED_SHORT, indices.indices.data());
    material->End();
}
