#include "code/game/level/SceneOccluders.h"

#include <algorithm>
#include <cmath>

namespace {

const int kLeafTriangles = 4;
// Below this depth a node is split by area; the halving split under it keeps
// the tree within the walk's stack of 64 however the faces lie.
const int kMostAreaSplitDepth = 32;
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
    // Each triangle once, however many sets hold it and whichever corner a
    // set starts it at: known by its lowest index, then the other two in
    // its winding. The index sets overlap heavily (each one a stretch of
    // the rail), so most triangles are met many times. The ones met so far
    // hang from their lowest corner: a vertex is the lowest corner of a few
    // triangles only, and the table of corners is small enough to stay in
    // the cache where a table of all the triangles would not. A set mostly
    // repeats whole runs of triangles met before in the same order: after a
    // triangle met before, the ones that follow it as they followed it then
    // are passed over without a look.
    struct Known {
        unsigned short b, c;
        int next;      // the next triangle with the same lowest corner
    };
    std::vector<int> firstByCorner(vertices.size(), -1);
    std::vector<Known> known;
    // Each triangle's indices as first met.
    std::vector<unsigned short> firstMet;
    for (const std::vector<unsigned short> &set : sets)
        for (size_t i = 0; i + 2 < set.size(); i += 3) {
            const unsigned short k[3] = {set[i], set[i + 1], set[i + 2]};
            if (k[0] >= vertices.size() || k[1] >= vertices.size() || k[2] >= vertices.size()) continue;
            const int low = int(std::min_element(k, k + 3) - k);
            const unsigned short a = k[low], b = k[(low + 1) % 3], c = k[(low + 2) % 3];
            int met = firstByCorner[a];
            while (met >= 0 && !(known[size_t(met)].b == b && known[size_t(met)].c == c)) met = known[size_t(met)].next;
            if (met >= 0) {
                // The run that followed it when it was first met.
                size_t next = 3 * size_t(met + 1);
                while (i + 5 < set.size() && next + 2 < firstMet.size() && set[i + 3] == firstMet[next] &&
                       set[i + 4] == firstMet[next + 1] && set[i + 5] == firstMet[next + 2]) {
                    i += 3;
                    next += 3;
                }
                continue;
            }
            known.push_back(Known{b, c, firstByCorner[a]});
            firstByCorner[a] = int(triangles.size());
            firstMet.insert(firstMet.end(), k, k + 3);
            const Vector3 pa(vertices[a].x, vertices[a].y, vertices[a].z);
            const Vector3 pb(vertices[b].x, vertices[b].y, vertices[b].z);
            const Vector3 pc(vertices[c].x, vertices[c].y, vertices[c].z);
            triangles.push_back(Triangle{pa, pb - pa, pc - pa});
        }
    // A face with a corner that is not a finite number (a damaged map) hides
    // nothing and would upset the sorting of the tree.
    const auto finite = [](const Vector3 &v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
    triangles.erase(std::remove_if(triangles.begin(), triangles.end(),
                                   [&](const Triangle &t) {
                                       return !finite(t.a) || !finite(t.a + t.edge1) || !finite(t.a + t.edge2);
                                   }),
                    triangles.end());
    if (triangles.empty()) return;
    std::vector<int> order(triangles.size());
    std::vector<Vector3> centres(triangles.size());
    std::vector<Box> boxes(triangles.size());
    for (size_t i = 0; i < triangles.size(); ++i) {
        order[i] = int(i);
        const Triangle &t = triangles[i];
        centres[i] = t.a + (t.edge1 + t.edge2) * (1.0f / 3.0f);
        const Vector3 b = t.a + t.edge1, c = t.a + t.edge2;
        boxes[i] = Box{Min(Min(t.a, b), c), Max(Max(t.a, b), c)};
    }
    nodes.reserve(2 * triangles.size() / kLeafTriangles + 1);
    nodes.emplace_back();
    BuildNode(0, order, 0, int(order.size()), centres, boxes, 0);
    std::vector<Triangle> sorted;
    sorted.reserve(triangles.size());
    for (int i : order) sorted.push_back(triangles[size_t(i)]);
    triangles.swap(sorted);
}

namespace {

// Which of bins across lo .. lo + extent a value falls in (the first for
// one that is not a number).
int BinOf(float value, float lo, float extent, int bins) {
    const float at = float(bins) * (value - lo) / extent;
    return at >= 0.0f ? (at < float(bins) ? int(at) : bins - 1) : 0;
}

// box takes in more: itself when it holds nothing yet (first).
template <class BoxType>
void Grow(BoxType &box, const BoxType &more, bool first) {
    box = first ? more : BoxType{Min(box.min, more.min), Max(box.max, more.max)};
}

float HalfArea(const Vector3 &min, const Vector3 &max) {
    const Vector3 d = max - min;
    return d.x * d.y + d.y * d.z + d.z * d.x;
}

}  // namespace

// Fills node index with the triangles order[begin, end): a leaf, or two
// children made next to each other. The split is the one of a few planes
// across the longest side of the centres' box that leaves the least box area times
// faces on its two sides (what a segment passing through is likely to cost);
// past a depth, and where no plane parts the faces, each half of them.
void SceneOccluders::BuildNode(int index, std::vector<int> &order, int begin, int end,
                               const std::vector<Vector3> &centres, const std::vector<Box> &boxes, int depth) {
    Vector3 min = boxes[size_t(order[size_t(begin)])].min, max = boxes[size_t(order[size_t(begin)])].max;
    Vector3 cmin = centres[size_t(order[size_t(begin)])], cmax = cmin;
    for (int i = begin; i < end; ++i) {
        const Box &box = boxes[size_t(order[size_t(i)])];
        min = Min(min, box.min);
        max = Max(max, box.max);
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
    // Across the longest side of the centres' box.
    const Vector3 spread = cmax - cmin;
    const int axis = spread.x >= spread.y && spread.x >= spread.z ? 0 : spread.y >= spread.z ? 1 : 2;
    int middle = begin;
    if (depth < kMostAreaSplitDepth) {
        const int kBins = 12;
        float bestCost = INFINITY;
        int bestBin = 0;
        const float lo = Axis(cmin, axis), extent = Axis(cmax, axis) - lo;
        if (extent > 0.0f && std::isfinite(extent)) {
            int count[kBins] = {};
            Box bin[kBins];
            for (int i = begin; i < end; ++i) {
                const int t = order[size_t(i)];
                const int b = BinOf(Axis(centres[size_t(t)], axis), lo, extent, kBins);
                Grow(bin[b], boxes[size_t(t)], count[b]++ == 0);
            }
            // The area times faces below each plane, then above it.
            float below[kBins];
            Box sweep{};
            int n = 0;
            for (int b = 0; b < kBins - 1; ++b) {
                if (count[b]) Grow(sweep, bin[b], n == 0);
                n += count[b];
                below[b] = n ? HalfArea(sweep.min, sweep.max) * float(n) : 0.0f;
            }
            n = 0;
            for (int b = kBins - 1; b > 0; --b) {
                if (count[b]) Grow(sweep, bin[b], n == 0);
                n += count[b];
                const int left = end - begin - n;
                if (left == 0 || n == 0) continue;
                const float cost = below[b - 1] + HalfArea(sweep.min, sweep.max) * float(n);
                if (cost < bestCost) {
                    bestCost = cost;
                    bestBin = b;
                }
            }
        }
        if (bestBin > 0) {
            middle = int(std::partition(order.begin() + begin, order.begin() + end,
                                        [&](int t) {
                                            return BinOf(Axis(centres[size_t(t)], axis), lo, extent, kBins) <
                                                   bestBin;
                                        }) -
                         order.begin());
        }
    }
    if (middle <= begin || middle >= end) {
        // Halved.
        middle = begin + (end - begin) / 2;
        std::nth_element(order.begin() + begin, order.begin() + middle, order.begin() + end,
                         [&](int a, int b) { return Axis(centres[size_t(a)], axis) < Axis(centres[size_t(b)], axis); });
    }
    const int children = int(nodes.size());
    nodes[size_t(index)].first = children;
    nodes[size_t(index)].count = 0;
    nodes.emplace_back();
    nodes.emplace_back();
    BuildNode(children, order, begin, middle, centres, boxes, depth + 1);
    BuildNode(children + 1, order, middle, end, centres, boxes, depth + 1);
}

float SceneOccluders::NearestPlaneDistance() const {
    float nearest = INFINITY;
    for (const Triangle &t : triangles) {
        const Vector3 n = t.edge1.Cross(t.edge2);
        const float length = n.Length();
        if (length > 0.0f) nearest = std::min(nearest, std::fabs(n.Dot(t.a)) / length);
    }
    return std::isfinite(nearest) ? nearest : 0.0f;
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
    // The slab test of every node, with the segment's reciprocals taken once.
    const float o[3] = {from.x, from.y, from.z}, d[3] = {dir.x, dir.y, dir.z};
    float inv[3];
    for (int axis = 0; axis < 3; ++axis) inv[axis] = d[axis] != 0.0f ? 1.0f / d[axis] : 0.0f;
    const auto meets = [&](const Node &node) {
        const float lo[3] = {node.min.x, node.min.y, node.min.z}, hi[3] = {node.max.x, node.max.y, node.max.z};
        float t0 = 0.0f, t1 = 1.0f;
        for (int axis = 0; axis < 3; ++axis) {
            if (d[axis] == 0.0f) {
                if (o[axis] < lo[axis] || o[axis] > hi[axis]) return false;
                continue;
            }
            float a = (lo[axis] - o[axis]) * inv[axis], b = (hi[axis] - o[axis]) * inv[axis];
            if (a > b) std::swap(a, b);
            t0 = std::max(t0, a);
            t1 = std::min(t1, b);
            if (t0 > t1) return false;
        }
        return true;
    };
    int stack[64];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const Node &node = nodes[size_t(stack[--top])];
        if (!meets(node)) continue;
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
