// The solids of a level as its map draws them, for the question whether the
// camera's near plane stands inside one (where the player would see a
// crate's or a wall's inside instead of the hall).
//
// A point lies inside a solid when, of the six rays from it along the axes
// that meet a face, most meet their first from behind: inside a crate every
// ray does, in the open hall none does (the floor, walls and ceiling face
// the hall), and beyond a hall's wall the wall is met from behind. Judged on
// the map's own faces, not on the game's rules; the pieces a level is made
// of are closed, so a solid's join with the floor or the ceiling costs it at
// most two of its six rays.
#pragma once

#include <string>
#include <vector>

#include "Math/Vector3.h"

struct VertexPosClrTex;

namespace testkit {

// The camera's near plane: where it stands and looks, as the game's camera
// builds its view and projection.
struct NearPlane {
    Vector3 eye, fwd, up;
    float fovDeg = 60.0f, aspect = 1.5f, nearDist = 1.0f;
    // Its four corners and its centre.
    std::vector<Vector3> Points() const;
};

// A shipped level's map as the game finds it: NAME.map in the resource
// folder the tests run with (TOLVANE_DATA), loose or in the level's archive
// NAME.pkz; empty when there is none.
std::vector<unsigned char> ReadShippedMap(const std::string &name);

class WorldSolids {
public:
    // Every face the index sets name, each once.
    void Build(const std::vector<VertexPosClrTex> &vertices, const std::vector<std::vector<unsigned short>> &sets);
    // Reads NAME.map as ReadShippedMap finds it; false when it is missing
    // or damaged.
    bool LoadMap(const std::string &name);
    size_t FaceCount() const { return faces.size(); }

    // Of the six rays along the axes, how many meet a face, and how many
    // meet the first they meet from behind.
    struct Rays {
        int met = 0, behind = 0;
    };
    Rays Cast(const Vector3 &point) const;
    bool Inside(const Vector3 &point) const {
        const Rays rays = Cast(point);
        return 2 * rays.behind > rays.met;
    }
    // The first point of the near plane inside a solid; false when none is.
    bool NearPlaneInside(const NearPlane &plane, Vector3 *where = nullptr) const;

private:
    struct Face {
        Vector3 a, b, c, normal;
    };
    // For each axis a grid over the other two, each cell listing the faces
    // whose bounds reach into it.
    struct Grid {
        float min0 = 0, min1 = 0;
        int n0 = 0, n1 = 0;
        std::vector<std::vector<int>> cells;
    };
    const std::vector<int> *Cell(int axis, const Vector3 &point) const;

    std::vector<Face> faces;
    Grid grids[3];
};

}  // namespace testkit
