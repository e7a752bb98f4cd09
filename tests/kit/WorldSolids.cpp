/*
 * Turns a level map into triangles and tells whether a point lies inside a solid. LoadMap finds
 * the file loose or in its archive, and Build makes the face list plus one lookup grid per axis.
 * Cast uses those grids to test only the faces near each axis line through the point, and
 * NearPlaneInside asks about the camera's near plane point by point. Faces must be built before
 * the first query; with none, no ray meets anything and each point counts as outside.
 */
#include "kit/WorldSolids.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <tuple>

#include "Engine/VertexFormats.h"
#include "Math/MathDefs.h"
#include "code/game/level/MapFile.h"

#include <minizip/unzip.h>

namespace testkit {

namespace {

// The grids' cells, in world units (about a metre).
const float kCell = 32.0f;

float Axis(const Vector3 &v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

}  // namespace

// The up vector is rebuilt at right angles to the view, so it may lean but must not be parallel to
// fwd. With 60 degrees, aspect 1.5 and distance 1, halfH is tan 30 = 0.577 and halfW 0.866. The
// centre comes first in the list.
std::vector<Vector3> NearPlane::Points() const {
    Vector3 f = fwd, u = up;
    f.Normalize();
    Vector3 r = f.Cross(u);
    r.Normalize();
    u = r.Cross(f);
    const float halfH = nearDist * std::tan(0.5f * fovDeg * TOLVANE_M_DEG2RAD), halfW = halfH * aspect;
    const Vector3 centre = eye + f * nearDist;
    return {centre, centre + r * halfW + u * halfH, centre - r * halfW + u * halfH, centre + r * halfW - u * halfH,
            centre - r * halfW - u * halfH};
}

void WorldSolids::Build(const std::vector<VertexPosClrTex> &vertices,
                        const std::vector<std::vector<unsigned short>> &sets) {
    faces.clear();
    std::set<std::tuple<int, int, int>> seen;
    for (const std::vector<unsigned short> &set : sets)
        for (size_t i = 0; i + 2 < set.size(); i += 3) {
            if (set[i] >= vertices.size() || set[i + 1] >= vertices.size() || set[i + 2] >= vertices.size()) continue;
            // Only the same indices in the same order count as a repeat. The reversed triangle
            // stays, as it faces the other way.
            if (!seen.insert(std::make_tuple(int(set[i]), int(set[i + 1]), int(set[i + 2]))).second) continue;
            const VertexPosClrTex &a = vertices[set[i]], &b = vertices[set[i + 1]], &c = vertices[set[i + 2]];
            Face face{Vector3(a.x, a.y, a.z), Vector3(b.x, b.y, b.z), Vector3(c.x, c.y, c.z), Vector3()};
            // Counter-clockwise seen from the front.
            face.normal = (face.b - face.a).Cross(face.c - face.a);
            // Triangles without area have no front or back, so they are dropped. The normal keeps
            // its raw length, because Cast uses only its signs and ratios.
            if (face.normal.LengthSquared() > 0.0f) faces.push_back(face);
        }
    for (int axis = 0; axis < 3; ++axis) {
        Grid &grid = grids[axis];
        grid = Grid();
        if (faces.empty()) continue;
        // The two other axes in cyclic order, so for y they are z and x. Cell and Cast must use
        // the same order.
        const int i0 = (axis + 1) % 3, i1 = (axis + 2) % 3;
        float lo0 = 1e30f, lo1 = 1e30f, hi0 = -1e30f, hi1 = -1e30f;
        for (const Face &f : faces)
            for (const Vector3 *p : {&f.a, &f.b, &f.c}) {
                lo0 = std::min(lo0, Axis(*p, i0));
                hi0 = std::max(hi0, Axis(*p, i0));
                lo1 = std::min(lo1, Axis(*p, i1));
                hi1 = std::max(hi1, Axis(*p, i1));
            }
        grid.min0 = lo0;
        grid.min1 = lo1;
        // The extra cell takes the far edge: a span of 64 gives 64 / 32 + 1 = 3 cells, and a point
        // at 64 falls in the last.
        grid.n0 = int((hi0 - lo0) / kCell) + 1;
        grid.n1 = int((hi1 - lo1) / kCell) + 1;
        grid.cells.assign(size_t(grid.n0) * size_t(grid.n1), {});
        for (size_t n = 0; n < faces.size(); ++n) {
            const Face &f = faces[n];
            // A face seen edge-on along the axis is never met by its rays.
            if (Axis(f.normal, axis) == 0.0f) continue;
            const float a0 = std::min({Axis(f.a, i0), Axis(f.b, i0), Axis(f.c, i0)});
            const float b0 = std::max({Axis(f.a, i0), Axis(f.b, i0), Axis(f.c, i0)});
            const float a1 = std::min({Axis(f.a, i1), Axis(f.b, i1), Axis(f.c, i1)});
            const float b1 = std::max({Axis(f.a, i1), Axis(f.b, i1), Axis(f.c, i1)});
            // A face is listed wherever its bounds reach, even in cells the triangle itself
            // misses; one reaching from 30 to 40 past the minimum goes into cells 0 and 1. Cast
            // makes the exact test.
            const int c0 = int((a0 - lo0) / kCell), d0 = std::min(grid.n0 - 1, int((b0 - lo0) / kCell));
            const int c1 = int((a1 - lo1) / kCell), d1 = std::min(grid.n1 - 1, int((b1 - lo1) / kCell));
            for (int x = c0; x <= d0; ++x)
                for (int y = c1; y <= d1; ++y) grid.cells[size_t(x) * size_t(grid.n1) + size_t(y)].push_back(int(n));
        }
    }
}

namespace {

// A file of the level's archive (NAME.pkz), where a level's map lies when
// its sources are packed; empty when there is none.
std::vector<unsigned char> FromArchive(const std::string &archive, const std::string &file) {
    std::vector<unsigned char> bytes;
    unzFile zip = unzOpen(archive.c_str());
    if (!zip) return bytes;
    unz_file_info info;
    if (unzLocateFile(zip, file.c_str(), 0) == UNZ_OK &&
        unzGetCurrentFileInfo(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK &&
        unzOpenCurrentFile(zip) == UNZ_OK) {
        bytes.resize(info.uncompressed_size);
        const int got = bytes.empty() ? 0 : unzReadCurrentFile(zip, bytes.data(), unsigned(bytes.size()));
        // A short or failed read is thrown away whole, so a truncated map is not passed on.
        if (got != int(bytes.size())) bytes.clear();
        unzCloseCurrentFile(zip);
    }
    unzClose(zip);
    return bytes;
}

}  // namespace

// The loose file wins over the archive. An unset TOLVANE_DATA gives an empty result, just as a
// missing map does.
std::vector<unsigned char> ReadShippedMap(const std::string &name) {
    const char *data = getenv("TOLVANE_DATA");
    if (!data) return {};
    std::ifstream in(std::string(data) + "/" + name + ".map", std::ios::binary);
    if (in) return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return FromArchive(std::string(data) + "/" + name + ".pkz", name + ".map");
}

// A map that is missing or can't be parsed returns before Build, so faces from an earlier load
// stay in place.
bool WorldSolids::LoadMap(const std::string &name) {
    const std::vector<unsigned char> bytes = ReadShippedMap(name);
    if (bytes.empty()) return false;
    MapFileData map;
    if (!ReadMapFile(bytes.data(), bytes.size(), 0, name + ".map", map)) return false;
    Build(map.vertices, map.sets);
    return !faces.empty();
}

const std::vector<int> *WorldSolids::Cell(int axis, const Vector3 &point) const {
    const Grid &grid = grids[axis];
    if (grid.cells.empty()) return nullptr;
    const float u = (Axis(point, (axis + 1) % 3) - grid.min0) / kCell, v = (Axis(point, (axis + 2) % 3) - grid.min1) / kCell;
    // The range is tested by negation so that a NaN coordinate is turned away too, before it is
    // cast to an index.
    if (!(u >= 0.0f && v >= 0.0f && u < float(grid.n0) && v < float(grid.n1))) return nullptr;
    return &grid.cells[size_t(u) * size_t(grid.n1) + size_t(v)];
}

WorldSolids::Rays WorldSolids::Cast(const Vector3 &p) const {
    Rays rays;
    for (int axis = 0; axis < 3; ++axis) {
        const std::vector<int> *cell = Cell(axis, p);
        if (!cell) continue;
        const int i0 = (axis + 1) % 3, i1 = (axis + 2) % 3;
        const float p0 = Axis(p, i0), p1 = Axis(p, i1), pk = Axis(p, axis);
        // The nearest face each way along the axis, and whether it is met from behind.
        float nearUp = 1e30f, nearDown = 1e30f;
        bool upBehind = false, downBehind = false;
        for (int n : *cell) {
            const Face &f = faces[size_t(n)];
            // Where the line along the axis passes, by the signs of the
            // projected triangle's edges.
            const float ax = Axis(f.a, i0) - p0, ay = Axis(f.a, i1) - p1;
            const float bx = Axis(f.b, i0) - p0, by = Axis(f.b, i1) - p1;
            const float cx = Axis(f.c, i0) - p0, cy = Axis(f.c, i1) - p1;
            const float e0 = ax * by - ay * bx, e1 = bx * cy - by * cx, e2 = cx * ay - cy * ax;
            // Both sign patterns pass because a face may point either way along the axis. Zero
            // passes too, so a line through a shared edge does not slip between two faces.
            if (!((e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0))) continue;
            // Not zero here, because Build leaves such faces out of this axis's grid; the division
            // below depends on that.
            const float nk = Axis(f.normal, axis);
            // Solves the face's plane for the height on the line. Along z, with a = (0, 0, 10),
            // normal (1, 0, 1) and the point at x = 4, y = 0, ax is -4 and the height 10 - 4 = 6.
            const float at = Axis(f.a, axis) + (Axis(f.normal, i0) * ax + Axis(f.normal, i1) * ay) / nk;
            const float d = at - pk;
            // A face exactly at the point counts for the upward ray only. A ray meets a face from
            // behind when the normal points the ray's own way, as a crate's top does for a ray
            // going up inside it.
            if (d >= 0.0f && d < nearUp) {
                nearUp = d;
                upBehind = nk > 0.0f;
            } else if (d < 0.0f && -d < nearDown) {
                nearDown = -d;
                downBehind = nk < 0.0f;
            }
        }
        // With six rays met, Inside needs at least four from behind, since 2 * 3 > 6 fails. With
        // none met it is false.
        rays.met += int(nearUp < 1e30f) + int(nearDown < 1e30f);
        rays.behind += int(upBehind) + int(downBehind);
    }
    return rays;
}

// The centre is tested before the corners, so it is the point reported when several are inside.
// Otherwise where is left untouched.
bool WorldSolids::NearPlaneInside(const NearPlane &plane, Vector3 *where) const {
    for (const Vector3 &p : plane.Points())
        if (Inside(p)) {
            if (where) *where = p;
            return true;
        }
    return false;
}

}  // namespace testkit
