#pragma once
#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include "Engine/CameraAnim.h"
#include "Engine/Mesh.h"
#include "Engine/MeshIndices.h"
#include "Engine/VertexFormats.h"
#include "code/game/level/SceneOccluders.h"

class Camera;
class XAnimGroup;
struct XAnimData;

// One piece of static world geometry with what travels with it: the rail the
// camera rides, the index sets (chosen by number when drawn), the material
// that draws every set, the named object animations and the linear fog.
class TolvaneScene {
public:
    TolvaneScene();
    virtual ~TolvaneScene();
    TolvaneScene(const TolvaneScene &) = delete;
    TolvaneScene &operator=(const TolvaneScene &) = delete;

    // LoadMap, then LoadXanims only when the map loaded; true when both did.
    bool Load(const std::string &name);
    // Reads name + ".map". False when the file is missing or damaged; the
    // scene is then unchanged.
    bool LoadMap(const std::string &name);
    // Reads name + ".xan" into a new animation group; false only when the
    // file cannot be read (a damaged group reports itself and stays empty).
    bool LoadXanims(const std::string &name);
    // The active module's material of that name becomes the mesh's; false,
    // and nothing changes, when there is none.
    bool LoadMaterial(const std::string &name);
    bool PostLoad(const std::string &name) { return LoadMaterial(name); }
    // True when some set of the map has faces to draw.
    bool HasFaces() const;
    // Sets the fog, then draws the set numbered by the integer part of
    // frame; a set the scene does not have draws nothing.
    void Draw(float frame);
    // The depth alone of the set Draw(frame) draws, so that Draw, under a
    // less-or-equal depth test, shades only the pixels that show.
    void DrawDepth(float frame);
    // Makes the scene's fog the one in force, as Draw does; nothing for a
    // scene without index sets, which Draw leaves the fog alone for too.
    void ApplyFog() const;
    // The fog colour, which also becomes the frame's clear colour.
    void SetFogColor(float r, float g, float b, float a);
    // Null, after an error line, for a name the group lacks or without one.
    XAnimData *GetXanim(const std::string &name);
    bool Save(const std::string &) { return false; }

    unsigned int VertexCount() const { return mesh.vertexBuffer ? mesh.vertexCount : unsigned(mesh.vertices.size()); }

    boost::shared_ptr<XAnimGroup> xanims;
    Mesh<VertexPosClrTex> mesh;
    std::vector<MeshIndices> indexSets;
    CameraAnim cameraPath;
    float fogColor[4];
    float fogStart;
    float fogEnd;
    // Whether a face of the scene that is drawn as seen from `from` stands
    // between it and `to`.
    bool Blocks(const Vector3 &from, const Vector3 &to) const;

    // The distance from the scene's origin to the nearest plane of its
    // triangles, as the map last loaded had them (0 before any).
    float nearestPlane = 0.0f;
    // Every face of the map last loaded, for Blocks.
    SceneOccluders occluders;
};

// The sky dome: a scene that can be hidden in its fog without removing it.
class SkyboxScene : public TolvaneScene {
public:
    SkyboxScene();
    ~SkyboxScene() override {}

    // true: keep the fog range and close it to 0..64, so the dome draws in
    // the fog colour; false: put the kept range back.
    void Hide(bool hide);
    // Whether drawing the dome for a camera at its centre with view's lens
    // could change a frame cleared to the colour rgb: not while hidden and
    // every face lies past the fog's end in every direction the lens sees.
    bool CanShow(const Camera &view, const float rgb[3]) const;

    bool hidden = false;
    float savedFogStart;
    float savedFogEnd;
};
