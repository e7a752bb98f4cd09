#include "Engine/Mesh.h"

#include <GLES/gl.h>

#include "Engine/Material.h"

namespace {
// A stream pointer: an address in client memory, or an offset into the
// bound buffer when there is no client base.
const void *StreamAt(const unsigned char *base, size_t offset) {
    return base ? static_cast<const void *>(base + offset) : reinterpret_cast<const void *>(offset);
}
}  // namespace

void MeshDeleteBuffer(unsigned int &buffer) {
    if (buffer != 0) {
        glDeleteBuffers(1, &buffer);
        buffer = 0;
    }
}

bool MeshUploadArrayBuffer(unsigned int &buffer, const void *data, size_t bytes) {
    glGenBuffers(1, &buffer);
    bool good = glGetError() == GL_NO_ERROR;
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    if (good) good = glGetError() == GL_NO_ERROR;
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), data, GL_STATIC_DRAW);
    if (good) good = glGetError() == GL_NO_ERROR;
    // A buffer left bound would turn later client vertex pointers into offsets.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return good;
}

void DrawMesh(Mesh<VertexPosClrTex> &mesh, MeshIndices &indices) {
    Material *material = mesh.material.get();
    if (!material) return;
    bool vertexBuffered = mesh.vertexBuffer != 0;
    bool indexBuffered = indices.indexBuffer != 0;
    size_t vertexCount = vertexBuffered ? mesh.vertexCount : mesh.vertices.size();
    size_t indexCount = indexBuffered ? indices.indexCount : indices.indices.size();
    if (vertexCount == 0 || indexCount == 0) return;

    // Pointers are offsets into a bound buffer, addresses otherwise.
    const unsigned char *base = nullptr;
    if (vertexBuffered)
        glBindBuffer(GL_ARRAY_BUFFER, mesh.vertexBuffer);
    else
        base = reinterpret_cast<const unsigned char *>(mesh.vertices.data());
    const void *indexPointer = nullptr;
    if (indexBuffered)
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices.indexBuffer);
    else
        indexPointer = indices.indices.data();

    const int stride = sizeof(VertexPosClrTex);
    material->SetVertexStream(3, GL_FLOAT, stride, StreamAt(base, 0));
    material->SetColorStream(4, GL_UNSIGNED_BYTE, stride, StreamAt(base, 12));
    material->SetTextureStream(GL_TEXTURE0, 2, GL_FLOAT, stride, StreamAt(base, 16));
    material->SetTextureStream(GL_TEXTURE1, 2, GL_FLOAT, stride, StreamAt(base, 16));
    material->Begin();
    material->SetCombinerOperations();
    glDrawElements(GL_TRIANGLES, GLsizei(indexCount), GL_UNSIGNED_SHORT, indexPointer);
    material->End();

    if (indexBuffered) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    if (vertexBuffered) glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void DrawMeshDepth(Mesh<VertexPosClrTex> &mesh, MeshIndices &indices) {
    Material *material = mesh.material.get();
    if (!material || material->blended) return;
    bool vertexBuffered = mesh.vertexBuffer != 0;
    bool indexBuffered = indices.indexBuffer != 0;
    size_t vertexCount = vertexBuffered ? mesh.vertexCount : mesh.vertices.size();
    size_t indexCount = indexBuffered ? indices.indexCount : indices.indices.size();
    if (vertexCount == 0 || indexCount == 0) return;

    const unsigned char *base = nullptr;
    if (vertexBuffered)
        glBindBuffer(GL_ARRAY_BUFFER, mesh.vertexBuffer);
    else
        base = reinterpret_cast<const unsigned char *>(mesh.vertices.data());
    const void *indexPointer = nullptr;
    if (indexBuffered)
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices.indexBuffer);
    else
        indexPointer = indices.indices.data();

    // Whatever the caller left on is put back; textures and fog would only
    // cost here, where no colour is written.
    GLint activeUnit = GL_TEXTURE0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
    bool textured[2];
    for (unsigned int i = 0; i < 2; ++i) {
        glActiveTexture(GL_TEXTURE0 + i);
        textured[i] = glIsEnabled(GL_TEXTURE_2D);
        glDisable(GL_TEXTURE_2D);
    }
    const bool fogged = glIsEnabled(GL_FOG);
    glDisable(GL_FOG);
    const bool culled = glIsEnabled(GL_CULL_FACE);
    if (material->twoSided) glDisable(GL_CULL_FACE);

    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(VertexPosClrTex), StreamAt(base, 0));
    glDrawElements(GL_TRIANGLES, GLsizei(indexCount), GL_UNSIGNED_SHORT, indexPointer);
    glDisableClientState(GL_VERTEX_ARRAY);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    if (culled) glEnable(GL_CULL_FACE);
    if (fogged) glEnable(GL_FOG);
    for (unsigned int i = 0; i < 2; ++i) {
        if (!textured[i]) continue;
        glActiveTexture(GL_TEXTURE0 + i);
        glEnable(GL_TEXTURE_2D);
    }
    glActiveTexture(GLenum(activeUnit));

    if (indexBuffered) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    if (vertexBuffered) glBindBuffer(GL_ARRAY_BUFFER, 0);
}
