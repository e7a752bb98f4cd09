#include "code/game/objects/CollisionBounds.h"

#include "Engine/DebugDraw.h"
#include "Math/Matrix.h"
#include "Math/Util.h"
#include "Math/Vector4.h"

namespace {

vesk::xoVec3 ToXo(const Vector3 &v) { return vesk::xoVec3(v.x, v.y, v.z); }
Vector3 FromXo(const vesk::xoVec3 &v) { return Vector3(v.x, v.y, v.z); }

}  // namespace

CollisionBounds::CollisionBounds(Properties &props) : GameObject(props) {
    float sizeX = 128.0f, sizeY = 128.0f, sizeZ = 128.0f;
    properties.Get<float>("SizeX", sizeX);
    properties.Get<float>("SizeY", sizeY);
    properties.Get<float>("SizeZ", sizeZ);

    box = vesk::xoBox(ToXo(transform.position), vesk::xoVec3(sizeX * 0.5f, sizeY * 0.5f, sizeZ * 0.5f),
                      vesk::mat3_identity);

    // The rows of M3 are the object's rotated axes, so applying it to column
    // vectors turns by the inverse rotation, and about the world origin as
    // it comes after the translation. Levels are laid out against this.
    Matrix m;
    QuatToMatrix(transform.rotation, m);
    vesk::xoMat3 m3(m.m[0], m.m[1], m.m[2], m.m[4], m.m[5], m.m[6], m.m[8], m.m[9], m.m[10]);
    box.center = m3 * box.center;
    for (int row = 0; row < 3; ++row) box.axis[row] = m3 * box.axis[row];
}

bool CollisionBounds::IsTouchingLine(CollisionInfo &info, const Vector3 &start, const Vector3 &dir, float &t,
                                     float &t2) const {
    if (!drawEnabled) return false;
    return box.RayIntersection(ToXo(start), ToXo(dir), t, t2);
}

void CollisionBounds::OnDrawDebug() {
    vesk::xoVec3 corners[8];
    box.ToPoints(corners);
    const Vector4 colour(1.0f, 1.0f, 0.0f, 1.0f);
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 8; ++j) {
            if (corners[i] != corners[j]) DrawDebugLine(FromXo(corners[i]), FromXo(corners[j]), colour);
        }
    }
}
