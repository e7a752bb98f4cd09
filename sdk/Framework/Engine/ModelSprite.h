#pragma once
#include "Engine/Mesh.h"
#include "Engine/MeshIndices.h"
#include "Engine/Model.h"
#include "Engine/VertexFormats.h"

// A flat textured quad of "width" x "height" centred on the origin in the
// local X-Y plane, drawn with the active material. It has no animations.
class ModelSprite : public Model {
public:
    explicit ModelSprite(Properties &props);
    ~ModelSprite() override;

    void AddAnimation(const std::string &, const std::string &) override {}
    bool SetAnimation(const std::string &) override { return false; }
    bool HasAnimation(const std::string &) override { return false; }
    void SetAnimationFrame(float) override {}
    unsigned int GetAnimationCount() override { return 0; }
    unsigned int GetFrameCount() override { return 0; }
    void Draw() override;

    float GetWidth() const { return width; }
    float GetHeight() const { return height; }
    const Mesh<VertexPosTex> &GetQuad() const { return quad; }
    const MeshIndices &GetIndices() const { return indices; }

    // Read by the objects that draw the sprite: face the camera.
    bool billboard;

private:
    float width;
    float height;
    Mesh<VertexPosTex> quad;
    MeshIndices indices;
};
