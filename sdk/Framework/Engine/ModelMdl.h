#pragma once
#include <boost/shared_ptr.hpp>
#include <cstddef>
#include <string>
#include <vector>

#include "Engine/MeshIndices.h"
#include "Engine/Model.h"
#include "Engine/UtilMap.h"
#include "Engine/VertexFormats.h"

// A frame's vertices: a read-only view into its animation's one block.
template <class V>
class ModelMdlFrameVertices {
public:
    ModelMdlFrameVertices() : first(nullptr), count(0) {}
    ModelMdlFrameVertices(const V *at, size_t n) : first(at), count(n) {}
    const V *data() const { return first; }
    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    const V &operator[](size_t i) const { return first[i]; }
    const V &front() const { return first[0]; }
    const V &back() const { return first[count - 1]; }
    const V *begin() const { return first; }
    const V *end() const { return first + count; }

private:
    const V *first;
    size_t count;
};

// One whole frame of a vertex animation; vertex i pairs with texture
// coordinate i of the model.
template <class V>
struct ModelMdlAnmFrame {
    ModelMdlAnmFrame() : vertexCount(0), mins{0, 0, 0}, maxs{0, 0, 0} {}
    ModelMdlFrameVertices<V> vertices;
    unsigned int vertexCount;  // as read from the file; 0 for an empty frame
    // The box holding every vertex of the frame, in the file's units.
    float mins[3];
    float maxs[3];
};

// One animation: a sequence of whole frames.
//
// Vertex-animation file (little-endian, no header): an unsigned 32-bit
// frame count F, then F frame records, each an unsigned 32-bit vertex count V
// (may be 0) and V vertex records.
template <class V>
class ModelMdlVtxAnm {
public:
    ModelMdlVtxAnm() : currentFrame(0) {}
    // The frames point into the block: moved, never copied.
    ModelMdlVtxAnm(const ModelMdlVtxAnm &) = delete;
    ModelMdlVtxAnm &operator=(const ModelMdlVtxAnm &) = delete;

    // Answers the bytes used, or 0 when the image is damaged (every count is
    // checked against the bytes that remain; nothing is kept then).
    unsigned int Load(const unsigned char *data, size_t size);

    unsigned int currentFrame;  // the frame drawn last
    std::vector<ModelMdlAnmFrame<V> > frames;
    size_t HeldBytes() const {
        return frames.capacity() * sizeof(ModelMdlAnmFrame<V>) + vertexBlock.capacity() * sizeof(V);
    }

private:
    std::vector<V> vertexBlock;  // every frame's vertices, in file order
};

// Defined in ModelMdl.cpp for the one record the files hold.
extern template class ModelMdlVtxAnm<VertexPos16Clr>;

// The model kind of the animated world objects: texture coordinates and one
// triangle list from the model file ("filename"), and named animations of
// whole frames of 16-bit positions with colours, drawn at 1/128 scale.
//
// Model file (little-endian, no header): an unsigned 32-bit count N of
// texture coordinates, N pairs of floats u, v, then an index block.
class ModelMdl : public Model {
public:
    typedef ModelMdlVtxAnm<VertexPos16Clr> Animation;

    explicit ModelMdl(Properties &props);
    ~ModelMdl() override;

    // Reads the model file. A missing file leaves the model empty without a
    // message; a damaged one is refused with a printed error and leaves it
    // empty. False in both cases.
    bool Load(const std::string &fileName);
    void Save(const std::string &) {}
    void MergeVertexData() {}

    void AddAnimation(const std::string &name, const std::string &fileName) override;
    bool SetAnimation(const std::string &name) override;
    bool HasAnimation(const std::string &name) override;
    void SetAnimationFrame(float frame) override;
    unsigned int GetAnimationCount() override;
    unsigned int GetFrameCount() override;
    // Draws the current frame, unless it lies wholly outside the view of
    // the matrices in force (it would add no pixel).
    void Draw() override;
    // The box of the frame Draw would draw now, at the scale it is drawn.
    bool GetBounds(Vector3 &mins, Vector3 &maxs) const override;
    size_t HeldBytes() const override;

    const std::vector<VertexTex> &GetTexCoords() const { return texCoords; }
    const MeshIndices &GetIndices() const { return indices; }
    const Animation *GetCurrentAnimation() const { return currentAnimation.get(); }
    unsigned int GetCurrentFrame() const { return currentFrame; }
    // The vertices every frame must hold for the triangle list: its highest
    // index + 1, or 0 without indices.
    unsigned int GetVerticesNeeded() const { return verticesNeeded; }

private:
    bool LoadImage(const std::string &fileName);

    boost::shared_ptr<Animation> currentAnimation;
    std::string currentAnimationName;
    MeshIndices indices;
    // Held by pointer so that the current animation outlives later inserts.
    UtilMap<std::string, boost::shared_ptr<Animation> > animations;
    std::vector<VertexTex> texCoords;
    unsigned int verticesNeeded;
};
