/*
 * Fills a model's material slots from its properties, chooses the active slot, and tests whether a
 * drawn box comes near enough to the eye to be cut. The constructor looks materials up through the
 * application and stores them with SetMaterial; the getters, SetActiveMaterial and IsValid work on
 * the same list and index. The box test stands apart and reads the current GL matrices, so those
 * must already be set as for the draw.
 */
#include "Engine/Model.h"

#include <GLES/gl.h>

#include <cmath>
#include <cstdio>

#include "Engine/Application.h"
#include "Engine/Material.h"
#include "Engine/Properties.h"
#include "System/SystemModulePlatform.h"

namespace {
bool FindMaterial(const std::string &materialName, boost::shared_ptr<Material> &out) {
    return gApplication && gApplication->GetResource(materialName, out);
}
}  // namespace

Model::Model(Properties &props) : levelTag(0), manager(nullptr), materials(1), activeMaterial(0), currentFrame(0) {
    props.Get("name", name);
    std::string materialName;
    if (props.Get("material", materialName)) {
        boost::shared_ptr<Material> material;
        if (FindMaterial(materialName, material))
            SetMaterial(material, 0);
        else if (gPlatform)
            gPlatform->DebugError("Model %s failed to load material %s in index 0 (material=)\n", name.c_str(),
                                  materialName.c_str());
    }
    // Runs after the "material" key, so "material0" replaces what that key put in slot 0. Gaps are
    // allowed: "material3" alone grows the list to four slots and leaves the others empty.
    for (int i = 0; i < 10; ++i) {
        char key[32];
        snprintf(key, sizeof key, "material%d", i);
        if (!props.Get(key, materialName)) continue;
        boost::shared_ptr<Material> material;
        if (FindMaterial(materialName, material))
            SetMaterial(material, i);
        else if (gPlatform)
            gPlatform->DebugError("Model %s failed to load material %s in index %i\n", name.c_str(),
                                  materialName.c_str(), i);
    }
}

Model::~Model() {}

void Model::SetMaterial(boost::shared_ptr<Material> material, int index) {
    if (index < 0) return;
    if (size_t(index) >= materials.size()) materials.resize(size_t(index) + 1);
    materials[size_t(index)] = material;
}

boost::shared_ptr<Material> Model::GetMaterial(int index) {
    if (index < 0 || size_t(index) >= materials.size()) return boost::shared_ptr<Material>();
    return materials[size_t(index)];
}

boost::shared_ptr<Material> Model::GetMaterial() { return GetMaterial(activeMaterial); }

void Model::SetActiveMaterial(int index) {
    if (index == activeMaterial || index < 0 || size_t(index) >= materials.size() || !materials[size_t(index)])
        return;
    activeMaterial = index;
}

bool Model::IsValid() const {
    // Read without a range check: the list starts with one slot and SetMaterial only grows it,
    // while SetActiveMaterial refuses an index outside it. Shrinking the list would break this.
    const boost::shared_ptr<Material> &material = materials[size_t(activeMaterial)];
    return material && material->IsValid();
}

bool BoxReachesNearPlane(const Vector3 &mins, const Vector3 &maxs) {
    GLfloat p[16], m[16];
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    // Column-major: a perspective projection puts -1 in row 3 of column 2.
    if (p[11] != -1.0f || p[15] != 0.0f) return false;
    // Solves the standard perspective terms for the near distance: near 1 and far 3 give p[10] =
    // -2 and p[14] = -3, so -3 / -3 = 1.
    const float near = p[14] / (p[10] - 1.0f);
    // The screen's scale in x and y (turned by the display's rotation): its
    // inverse gives the near plane's half-width and half-height.
    const float det = p[0] * p[5] - p[4] * p[1];
    if (!(near > 0.0f) || det == 0.0f) return false;
    // Without rotation this is 1/p[0]² + 1/p[5]². Scales 1 and 2 give 1.25, so a corner lies
    // sqrt(2.25) = 1.5 near distances from the eye.
    const float spread = (p[0] * p[0] + p[1] * p[1] + p[4] * p[4] + p[5] * p[5]) / (det * det);
    const float reach = near * std::sqrt(1.0f + spread);

    // The box in eye space: its centre and three half-axes, at right angles
    // whatever the rotation and scale. The eye is the origin there.
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    const Vector3 mid = (mins + maxs) * 0.5f, half = (maxs - mins) * 0.5f;
    const Vector3 centre(m[0] * mid.x + m[4] * mid.y + m[8] * mid.z + m[12],
                         m[1] * mid.x + m[5] * mid.y + m[9] * mid.z + m[13],
                         m[2] * mid.x + m[6] * mid.y + m[10] * mid.z + m[14]);
    const Vector3 axes[3] = {Vector3(m[0], m[1], m[2]) * half.x, Vector3(m[4], m[5], m[6]) * half.y,
                             Vector3(m[8], m[9], m[10]) * half.z};
    // The box's point nearest the eye.
    Vector3 nearest = centre;
    for (const Vector3 &axis : axes) {
        const float length = axis.Length();
        if (!(length > 0.0f)) continue;
        const Vector3 unit = axis * (1.0f / length);
        // Projects the way from centre to eye on this axis, then clamps it to the box. A centre at
        // z = -10 with a half-axis of 4 along z gives 10, cut to 4, so the nearest z is -6.
        float t = -centre.Dot(unit);
        if (t > length) t = length;
        if (t < -length) t = -length;
        nearest += unit * t;
    }
    return nearest.Length() < reach;
}
