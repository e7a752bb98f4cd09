#include "Engine/Mesh.h"

#include <GLES/gl.h>

#include "Engine/Material.h"

namespace {
// A stream pointer: an address in client memory, or an offset into the
// bound buffer when there is no client base.
const void *StreamAt(const unsigned char *base, size_t offset) {
    return base ? static_cast<const void *>(base + offset) : reinterpret_cast<const void *>(offset);
}

// A mesh's vertices and one of its index sets, ready to draw: each from its
// buffer object (bound until this goes) when it has one, else from client
// memory. Nothing is bound when either is empty.
class BoundMesh {
public:
    BoundMesh(Mesh<VertexPosClrTex> &mesh, MeshIndices &indices) {
        const bool vertexBuffered = mesh.vertexBuffer != 0;
        const bool indexBuffered = indices.indexBuffer != 0;
        const size_t vertexCount = vertexBuffered ? mesh.vertexCount : mesh.vertices.size();
        indexCount = indexBuffered ? indices.indexCount : indices.indices.size();
        if (vertexCount == 0 || indexCount == 0) {
            indexCount = 0;
            return;
        }
        if (vertexBuffered) {
            glBindBuffer(GL_ARRAY_BUFFER, mesh.vertexBuffer);
            boundVertices = true;
        } else {
            base = reinterpret_cast<const unsigned char *>(mesh.vertices.data());
        }
        if (indexBuffered) {
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices.indexBuffer);
            boundIndices = true;
        } else {
            indexPointer = indices.indices.data();
        }
    }
    ~BoundMesh() {
        if (boundIndices) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        if (boundVertices) glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    BoundMesh(const BoundMesh &) = delete;
    BoundMesh &operator=(const BoundMesh &) = delete;

    bool Empty() const { return indexCount == 0; }
    // Where the vertices' field at this byte offset starts.
    const void *Stream(size_t offset) const { return StreamAt(base, offset); }
    void DrawTriangles() const {
        glDrawElements(GL_TRIANGLES, GLsizei(indexCount), GL_UNSIGNED_SHORT, indexPointer);
    }

private:
    const unsigned char *base = nullptr;
    const void *indexPointer = nullptr;
    size_t indexCount = 0;
    bool boundVertices = false;
    bool boundIndices = false;
};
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
    BoundMesh bound(mesh, indices);
    if (bound.Empty()) return;

    const int stride = sizeof(VertexPosClrTex);
    material->SetVertexStream(3, GL_FLOAT, stride, bound.Stream(0));
    material->SetColorStream(4, GL_UNSIGNED_BYTE, stride, bound.Stream(12));
    material->SetTextureStream(GL_TEXTURE0, 2, GL_FLOAT, stride, bound.Stream(16));
    material->SetTextureStream(GL_TEXTURE1, 2, GL_FLOAT, stride, bound.Stream(16));
    material->Begin();
    material->SetCombinerOperations();
    bound.DrawTriangles();
    material->End();
}

void DrawMeshDepth(Mesh<VertexPosClrTex> &mesh, MeshIndices &indices) {
    Material *material = mesh.material.get();
    if (!material || material->blended) return;
    BoundMesh bound(mesh, indices);
    if (bound.Empty()) return;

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
    glVertexPointer(3, GL_FLOAT, sizeof(VertexPosClrTex), bound.Stream(0));
    bound.DrawTriangles();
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
}
