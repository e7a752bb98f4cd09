#pragma once
#include <boost/shared_ptr.hpp>
#include <cstddef>
#include <vector>

#include "Engine/MeshIndices.h"
#include "Engine/VertexFormats.h"

class Material;

// Buffer helpers shared by every Mesh instance (Mesh.cpp).
void MeshDeleteBuffer(unsigned int &buffer);
// Generates an array buffer into `buffer` and uploads the bytes (static
// draw); leaves no array buffer bound. True when OpenGL reported no error.
bool MeshUploadArrayBuffer(unsigned int &buffer, const void *data, size_t bytes);

// A material with an array of vertices that can move into an array buffer.
// The mesh owns its buffer, so it moves but does not copy.
template <class V>
class Mesh {
public:
    Mesh() : vertexBuffer(0), vertexCount(0) {}
    ~Mesh() { MeshDeleteBuffer(vertexBuffer); }
    Mesh(Mesh &&other) noexcept
        : material(std::move(other.material)), vertices(std::move(other.vertices)),
          vertexBuffer(other.vertexBuffer), vertexCount(other.vertexCount) {
        other.vertices.clear();
        other.vertexBuffer = 0;
        other.vertexCount = 0;
    }
    Mesh &operator=(Mesh &&other) noexcept {
        if (this != &other) {
            MeshDeleteBuffer(vertexBuffer);
            material = std::move(other.material);
            vertices = std::move(other.vertices);
            vertexBuffer = other.vertexBuffer;
            vertexCount = other.vertexCount;
            other.vertices.clear();
            other.vertexBuffer = 0;
            other.vertexCount = 0;
        }
        return *this;
    }
    Mesh(const Mesh &) = delete;
    Mesh &operator=(const Mesh &) = delete;

    // Moves the vertices into a new array buffer and releases the client
    // copy; on an OpenGL error the vertices stay and vertexCount stays 0.
    bool CreateHardwareBufferObject() {
        if (!MeshUploadArrayBuffer(vertexBuffer, vertices.data(), vertices.size() * sizeof(V))) return false;
        vertexCount = unsigned(vertices.size());
        std::vector<V>().swap(vertices);
        return true;
    }

    boost::shared_ptr<Material> material;
    std::vector<V> vertices;
    unsigned int vertexBuffer;  // 0 when there is none
    unsigned int vertexCount;   // vertices moved into vertexBuffer
};

// Draws one index set with the mesh's vertices through the mesh's material.
// Vertices and indices are each read from their buffer object when they have
// one, otherwise from client memory; nothing is drawn without a material,
// vertices or indices.
void DrawMesh(Mesh<VertexPosClrTex> &mesh, MeshIndices &indices);
// Writes only the depth of that index set, culled as DrawMesh culls it, with
// colour writes, texturing and fog off; nothing for a blended material, whose
// draw must not hide what lies behind it. Drawn first, it lets DrawMesh with
// a less-or-equal depth test shade each pixel once, to the same picture.
void DrawMeshDepth(Mesh<VertexPosClrTex> &mesh, MeshIndices &indices);
