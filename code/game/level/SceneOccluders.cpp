#include "code/game/level/SceneOccluders.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_set>

namespace {

const int kLeafTriangles = 4;
// Faces this close to either end point do not count: the point's own
// surface (a monster's feet on the floor) hides nothing.
const float kEndSlack = 1e-3f;

Vector3 Min(const Vector3 &a, const Vector3 &b) {
    return Vector3(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
}
Vector3 Max(const Vector3 &a, const Vector3 &b) {
    return Vector3(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
}
float Axis(const Vector3 &v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

}  // namespace

// A slab test.
bool SegmentMeetsBox(const Vector3 &from, const Vector3 &dir, const Vector3 &min, const Vector3 &max) {
    float t0 = 0.0f, t1 = 1.0f;
    for (int axis = 0; axis < 3; ++axis) {
        const float o = Axis(from, axis), d = Axis(dir, axis), lo = Axis(min, axis), hi = Axis(max, axis);
        if (d == 0.0f) {
            if (o < lo || o > hi) return false;
            continue;
        }
        float a = (lo - o) / d, b = (hi - o) / d;
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    return true;
}

void SceneOccluders::Clear() {
    triangles.clear();
    nodes.clear();
}

void SceneOccluders::Build(const std::vector<VertexPosClrTex> &vertices,
                           const std::vector<std::vector<unsigned short>> &sets) {
    Clear();
    std::unordered_set<uint64_t> seen;
    for (const std::vector<unsigned short> &set : sets)
        for (size_t i = 0; i + 2 < set.size(); i += 3) {
            const unsigned short a = set[i], b = set[i + 1], c = set[i + 2];
            if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
            // One key for a triangle, whichever corner a set starts it at.
            unsigned short k[3] = {a, b, c};
            const int low = int(std::min_element(k, k + 3) - k);
            const uint64_t key = uint64_t(k[low]) << 32 | uint64_t(k[(low + 1) % 3]) << 16 | k[(low + 2) % 3];
            if (!seen.insert(key).second) continue;
            const Vector3 pa(vertices[a].x, vertices[a].y, vertices[a].z);
            const Vector3 pb(vertices[b].x, vertices[b].y, vertices[b].z);
            const Vector3 pc(vertices[c].x, vertices[c].y, vertices[c].z);
            triangles.push_back(Triangle{pa, pb - pa, pc - pa});
        }
    if (triangles.empty()) return;
    std::vector<int> order(triangles.size());
    std::vector<Vector3> centres(triangles.size());
    for (size_t i = 0; i < triangles.size(); ++i) {
        order[i] = int(i);
        const Triangle &t = triangles[i];
        centres[i] = t.a + (t.edge1 + t.edge2) * (1.0f / 3.0f);
    }
    nodes.reserve(2 * triangles.size() / kLeafTriangles + 1);
    nodes.emplace_back();
    BuildNode(0, order, 0, int(order.size()), centres);
    std::vector<Triangle> sorted;
    sorted.reserve(triangles.size());
    for (int i : order) sorted.push_back(triangles[size_t(i)]);
    triangles.swap(sorted);
}

// Fills node index with the triangles order[begin, end): a leaf, or two
// children made next to each other, each half of them.
void SceneOccluders::BuildNode(int index, std::vector<int> &order, int begin, int end,
                               const std::vector<Vector3> &centres) {
    Vector3 min = triangles[size_t(order[size_t(begin)])].a, max = min;
    Vector3 cmin = centres[size_t(order[size_t(begin)])], cmax = cmin;
    for (int i = begin; i < end; ++i) {
        const Triangle &t = triangles[size_t(order[size_t(i)])];
        for (const Vector3 &p : {t.a, t.a + t.edge1, t.a + t.edge2}) {
            min = Min(min, p);
            max = Max(max, p);
        }
        cmin = Min(cmin, centres[size_t(order[size_t(i)])]);
        cmax = Max(cmax, centres[size_t(order[size_t(i)])]);
    }
    nodes[size_t(index)].min = min;
    nodes[size_t(index)].max = max;
    if (end - begin <= kLeafTriangles) {
        nodes[size_t(index)].first = begin;
        nodes[size_t(index)].count = end - begin;
        return;
    }
    // Halved along the longest side of the centres' box.
    const Vector3 extent = cmax - cmin;
    const int axis = extent.x >= extent.y && extent.x >= extent.z ? 0 : extent.y >= extent.z ? 1 : 2;
    const int middle = begin + (end - begin) / 2;
    std::nth_element(order.begin() + begin, order.begin() + middle, order.begin() + end,
                     [&](int a, int b) { return Axis(centres[size_t(a)], axis) < Axis(centres[size_t(b)], axis); });
    const int children = int(nodes.size());
    nodes[size_t(index)].first = children;
    nodes[size_t(index)].count = 0;
    nodes.emplace_back();
    nodes.emplace_back();
    BuildNode(children, order, begin, middle, centres);
    BuildNode(children + 1, order, middle, end, centres);
}

bool SceneOccluders::HitsTriangle(const Triangle &t, const Vector3 &from, const Vector3 &dir, bool twoSided) const {
    const Vector3 p = dir.Cross(t.edge2);
    const float det = t.edge1.Dot(p);
    // Drawn faces wind counter-clockwise toward the eye: det > 0.
    if (twoSided ? std::fabs(det) < 1e-9f : det < 1e-9f) return false;
    const float inv = 1.0f / det;
    const Vector3 s = from - t.a;
    const float u = s.Dot(p) * inv;
    if (u < 0.0f || u > 1.0f) return false;
    const Vector3 q = s.Cross(t.edge1);
    const float v = dir.Dot(q) * inv;
    if (v < 0.0f || u + v > 1.0f) return false;
    const float along = t.edge2.Dot(q) * inv;
    return along > kEndSlack && along < 1.0f - kEndSlack;
}

bool SceneOccluders::Blocks(const Vector3 &from, const Vector3 &to, bool twoSided) const {
    if (nodes.empty()) return false;
    const Vector3 dir = to - from;
    int stack[64];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const Node &node = nodes[size_t(stack[--top])];
        if (!SegmentMeetsBox(from, dir, node.min, node.max)) continue;
        if (node.count > 0) {
            for (int i = node.first; i < node.first + node.count; ++i)
                if (HitsTriangle(triangles[size_t(i)], from, dir, twoSided)) return true;
        } else if (top + 2 <= 64) {
            stack[top++] = node.first;
            stack[top++] = node.first + 1;
        }
    }
    return false;
}
