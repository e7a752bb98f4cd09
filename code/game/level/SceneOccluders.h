#pragma once
#include <vector>

#include "Engine/VertexFormats.h"
#include "Math/Vector3.h"

// Whether the segment from + dir * [0, 1] meets the box min..max.
bool SegmentMeetsBox(const Vector3 &from, const Vector3 &dir, const Vector3 &min, const Vector3 &max);

// The level's faces for the question whether anything of it stands between
// two points: every triangle of the map once, in a tree of boxes built at
// load, so that a question costs a handful of boxes and faces.
class SceneOccluders {
public:
    // Every triangle the index sets name, each once however many sets hold it.
    void Build(const std::vector<VertexPosClrTex> &vertices, const std::vector<std::vector<unsigned short>> &sets);
    void Clear();
    // Whether the segment from `from` to `to` passes through a face that is
    // drawn as seen from `from`: one that faces it, or either side when the
    // faces are drawn two-sided. The end points themselves do not count.
    bool Blocks(const Vector3 &from, const Vector3 &to, bool twoSided) const;
    size_t TriangleCount() const { return triangles.size(); }
    // The least distance from the origin to the plane of any of its faces
    // (a degenerate one draws nothing); 0 without one.
    float NearestPlaneDistance() const;

private:
    struct Triangle {
        Vector3 a, edge1, edge2;
    };
    struct Node {
        Vector3 min, max;
        // A leaf holds count triangles from first; an inner node has count 0
        // and its children at first and first + 1.
        int first = 0, count = 0;
    };
    struct Box {
        Vector3 min, max;
    };
    void BuildNode(int index, std::vector<int> &order, int begin, int end, const std::vector<Vector3> &centres,
                   const std::vector<Box> &boxes, int depth);
    bool HitsTriangle(const Triangle &t, const Vector3 &from, const Vector3 &dir, bool twoSided) const;

    std::vector<Triangle> triangles;
    std::vector<Node> nodes;
};
