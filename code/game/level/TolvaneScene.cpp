/*
 * Loads a piece of level geometry from a map and an animation file and draws one of its index sets
 * in linear fog. Load reads the map first, which fills the camera path, occluders, index sets and
 * mesh, then the animations. Draw and DrawDepth pick the set by the same rule from the same mesh.
 * SkyboxScene hides its dome by closing the fog range, and CanShow weighs that range against the
 * nearestPlane taken from the map.
 */
#include "code/game/level/TolvaneScene.h"

#include <GLES/gl.h>

#include <boost/shared_array.hpp>
#include <cmath>
#include <cstring>

#include "Engine/Application.h"
#include "Engine/Camera.h"
#include "Engine/Material.h"
#include "Engine/XAnimGroup.h"
#include "System/SystemModuleFile.h"
#include "System/SystemModuleGfx.h"
#include "Util/Log.h"
#include "code/game/level/MapFile.h"

namespace {

// A whole file through the file module, released when it goes.
class FileBytes {
public:
    explicit FileBytes(const std::string &name) {
        if (gFile) data = static_cast<unsigned char *>(gFile->LoadFile(name, &size));
        // A failed load may not leave a size behind that goes with a null pointer.
        if (!data) size = 0;
    }
    ~FileBytes() {
        if (data && gFile) gFile->FreeFile(data);
    }
    // A copy would free the same data twice.
    FileBytes(const FileBytes &) = delete;
    FileBytes &operator=(const FileBytes &) = delete;

    unsigned char *data = nullptr;
    int size = 0;
};

}  // namespace

TolvaneScene::TolvaneScene() : fogColor{0.0f, 0.0f, 0.0f, 1.0f}, fogStart(384.0f), fogEnd(768.0f) {}

TolvaneScene::~TolvaneScene() {}

bool TolvaneScene::Load(const std::string &name) {
    if (!LoadMap(name)) return false;
    return LoadXanims(name);
}

bool TolvaneScene::LoadMap(const std::string &name) {
    const std::string fileName = name + ".map";
    FileBytes file(fileName);
    if (!file.data) return false;
    MapFileData map;
    // Everything is parsed into the local map, and the members change only once this has
    // succeeded.
    if (!ReadMapFile(file.data, size_t(file.size), VertexCount(), fileName, map)) return false;

    cameraPath = map.path;
    if (!map.vertices.empty()) {
        // Built here because the swap further down takes the vertices out of map. A map without
        // vertices keeps the earlier occluders and nearestPlane.
        occluders.Build(map.vertices, map.sets);
        nearestPlane = occluders.NearestPlaneDistance();
    }
    // A new load replaces the earlier one's buffers rather than leaking them.
    indexSets.clear();
    // Reserved up front so that adding a set does not relocate those that already have a hardware
    // buffer.
    indexSets.reserve(map.sets.size());
    for (std::vector<unsigned short> &set : map.sets) {
        indexSets.emplace_back(set);
        // An empty set gets no buffer but keeps its place, so the numbers of the later sets still
        // match the frames.
        if (!indexSets.back().indices.empty()) indexSets.back().CreateHardwareBufferObject();
    }
    if (!map.vertices.empty()) {
        MeshDeleteBuffer(mesh.vertexBuffer);
        mesh.vertexCount = 0;
        mesh.vertices.swap(map.vertices);
    }
    if (mesh.vertexBuffer == 0 && !mesh.vertices.empty()) mesh.CreateHardwareBufferObject();
    return true;
}

bool TolvaneScene::LoadXanims(const std::string &name) {
    FileBytes file(name + ".xan");
    if (!file.data) return false;
    const size_t size = size_t(file.size);
    // The group shares ownership of this copy, since file releases its own bytes on return. An
    // empty file still allocates one byte, but the group is told size 0.
    boost::shared_array<unsigned char> block(new unsigned char[size ? size : 1]);
    if (size) std::memcpy(block.get(), file.data, size);
    xanims.reset(new XAnimGroup(block, unsigned(size)));
    return true;
}

bool TolvaneScene::LoadMaterial(const std::string &name) {
    if (!gApplication) return false;
    boost::shared_ptr<Material> found;
    if (!gApplication->GetResource(name, found) || !found) return false;
    mesh.material = found;
    return true;
}

bool TolvaneScene::HasFaces() const {
    for (const auto &set : indexSets) {
        // Indices moved into a buffer leave the client list empty.
        if (!set.indices.empty() || set.indexCount > 0) return true;
    }
    return false;
}

void TolvaneScene::Draw(float frame) {
    if (indexSets.empty()) return;
    ApplyFog();
    // Compared as a float first, so a huge or non-finite frame never reaches
    // the integer conversion.
    if (!(frame < float(indexSets.size()))) return;
    // The fraction is dropped and negative frames take set 0: with three sets, 2.7 draws set 2, -1
    // draws set 0 and 3.0 has already returned.
    const size_t set = frame > 0.0f ? size_t(frame) : 0;
    DrawMesh(mesh, indexSets[set]);
}

void TolvaneScene::DrawDepth(float frame) {
    if (indexSets.empty() || !(frame < float(indexSets.size()))) return;
    // Must choose as Draw does, or the depth laid down would belong to another set than the one
    // shaded over it.
    const size_t set = frame > 0.0f ? size_t(frame) : 0;
    DrawMeshDepth(mesh, indexSets[set]);
}

bool TolvaneScene::Blocks(const Vector3 &from, const Vector3 &to) const {
    // Without a material the faces count as one-sided.
    return occluders.Blocks(from, to, mesh.material && mesh.material->twoSided);
}

void TolvaneScene::ApplyFog() const {
    if (indexSets.empty()) return;
    glFogf(GL_FOG_MODE, GL_LINEAR);
    glFogfv(GL_FOG_COLOR, fogColor);
    // Linear fog works from start and end alone; the density has no effect in this mode.
    glFogf(GL_FOG_DENSITY, 0.35f);
    glHint(GL_FOG_HINT, GL_NICEST);
    glFogf(GL_FOG_START, fogStart);
    glFogf(GL_FOG_END, fogEnd);
    glEnable(GL_FOG);
}

void TolvaneScene::SetFogColor(float r, float g, float b, float a) {
    fogColor[0] = r;
    fogColor[1] = g;
    fogColor[2] = b;
    fogColor[3] = a;
    if (gGfx) gGfx->SetClearColor(r, g, b, a);
}

XAnimData *TolvaneScene::GetXanim(const std::string &name) {
    if (!xanims) {
        Log(kLogError, "ERROR: Unknown Xanim '%s'\n", name.c_str());
        return nullptr;
    }
    return xanims->Get(name);
}

// The base is built first, so the kept range starts as its 384..768 and Hide(false) has set values
// to read even before a Hide(true).
SkyboxScene::SkyboxScene() : savedFogStart(fogStart), savedFogEnd(fogEnd) {}

void SkyboxScene::Hide(bool hide) {
    hidden = hide;
    if (hide) {
        savedFogStart = fogStart;
        savedFogEnd = fogEnd;
        fogStart = 0.0f;
        fogEnd = 64.0f;
    } else {
        fogStart = savedFogStart;
        fogEnd = savedFogEnd;
    }
}

bool SkyboxScene::CanShow(const Camera &view, const float rgb[3]) const {
    if (!hidden || indexSets.empty()) return true;
    // Compared in 8-bit steps, as a colour buffer of that depth would store them: 0.500 and 0.501
    // both round to 128 and count as equal.
    for (int i = 0; i < 3; ++i)
        if (std::lround(fogColor[i] * 255.0f) != std::lround(rgb[i] * 255.0f)) return true;
    // The fog reads the eye's depth, least towards the view's corners.
    const float ty = std::tan(view.FOVRad() * 0.5f), tx = ty * view.Aspect();
    // Cosine of the angle between the view axis and a corner ray. A 90 degree field of view with
    // aspect 1 gives 1 / sqrt(3), about 0.577, so a plane 128 away has a depth of at least about
    // 73.9, past a fog end of 64.
    const float cornerCos = 1.0f / std::sqrt(1.0f + tx * tx + ty * ty);
    // Written as a negated comparison so that a NaN answers true and the dome is drawn.
    return !(nearestPlane * cornerCos >= fogEnd);
}
