/*
 * Builds a map file from placed pieces, a camera rail and, for each rail frame, the set of
 * triangles that belongs to it. BuildLevel gathers the pieces into one world mesh and the rail
 * points into a list, and checks them after the last line, so statements may come in any order.
 * SmoothRail then turns the points into one position and heading per frame. The sets hold either
 * the whole mesh or what TriangleDistance finds near the camera, and their indices refer to the
 * single shared vertex list.
 */
#include <algorithm>
#include <cmath>

#include "Builders.h"
#include "Geometry.h"
#include "Rail.h"
#include "formats/MapWriter.h"

namespace content {

namespace {

// Closest distance from p to the triangle abc.
float TriangleDistance(const Vec3 &p, const Vec3 &a, const Vec3 &b, const Vec3 &c) {
    // Finds which feature of the triangle is closest by testing corners, edges and then the face,
    // each test relying on the earlier ones having failed. For a = (0, 0, 0), b = (4, 0, 0), c =
    // (0, 4, 0) and p = (1, 1, 3), all six early exits fail. Then va = 128 and vb = vc = 64, so
    // the closest point is (1, 1, 0) and the distance 3.
    const Vec3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = ab.Dot(ap), d2 = ac.Dot(ap);
    if (d1 <= 0 && d2 <= 0) return ap.Length();
    const Vec3 bp = p - b;
    const float d3 = ab.Dot(bp), d4 = ac.Dot(bp);
    if (d3 >= 0 && d4 <= d3) return bp.Length();
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return (p - (a + ab * (d1 / (d1 - d3)))).Length();
    const Vec3 cp = p - c;
    const float d5 = ab.Dot(cp), d6 = ac.Dot(cp);
    if (d6 >= 0 && d5 <= d6) return cp.Length();
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return (p - (a + ac * (d2 / (d2 - d6)))).Length();
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        return (p - (b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6))))).Length();
    const float denom = 1 / (va + vb + vc);
    return (p - (a + ab * (vb * denom) + ac * (vc * denom))).Length();
}

}  // namespace

// Returns exactly one key per frame, or none without points or frames.
std::vector<formats::PathKey> SmoothRail(const std::vector<Vec3> &points, int frames) {
    std::vector<formats::PathKey> keys;
    if (points.empty() || frames < 1) return keys;
    // A single point has no direction, and a single frame would divide by frames - 1 = 0 below.
    // Both get the first point with the identity turn, facing +Z.
    if (points.size() == 1 || frames == 1) {
        keys.assign(size_t(frames), formats::PathKey{points[0].x, points[0].y, points[0].z, 0, 0, 0, 1});
        return keys;
    }
    // A dense polyline along the Catmull-Rom curve through the points, the
    // ends continued by reflection.
    const size_t n = points.size();
    auto at = [&](long i) {
        // Extends the line past the end: points at 0 and 10 give -10 before the first. This needs
        // at least two points, as ensured above.
        if (i < 0) return points[0] * 2 - points[1];
        if (i >= long(n)) return points[n - 1] * 2 - points[n - 2];
        return points[size_t(i)];
    };
    const int kSteps = 64;
    std::vector<Vec3> dense;
    for (size_t s = 0; s + 1 < n; ++s) {
        const Vec3 p0 = at(long(s) - 1), p1 = at(long(s)), p2 = at(long(s) + 1), p3 = at(long(s) + 2);
        // t stops short of 1, since the next span starts at that same point. The last point has no
        // next span and is added after the loop; 3 points give 2 x 64 + 1 = 129 samples.
        for (int k = 0; k < kSteps; ++k) {
            const float t = float(k) / kSteps, t2 = t * t, t3 = t2 * t;
            dense.push_back((p1 * 2 + (p2 - p0) * t + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * t2 +
                             (p1 * 3 - p0 - p2 * 3 + p3) * t3) *
                            0.5f);
        }
    }
    dense.push_back(points[n - 1]);
    std::vector<float> length(dense.size(), 0.0f);
    for (size_t i = 1; i < dense.size(); ++i) length[i] = length[i - 1] + (dense[i] - dense[i - 1]).Length();

    // Frames at equal distances along it.
    std::vector<Vec3> positions;
    // Never moves back, because want only grows from frame to frame. It stops at the last segment,
    // so seg + 1 stays a valid index.
    size_t seg = 0;
    for (int f = 0; f < frames; ++f) {
        // A length of 12 over 5 frames gives 0, 3, 6, 9 and 12.
        const float want = length.back() * float(f) / float(frames - 1);
        while (seg + 2 < dense.size() && length[seg + 1] < want) ++seg;
        const float span = length[seg + 1] - length[seg];
        const float u = span > 0 ? std::min(1.0f, std::max(0.0f, (want - length[seg]) / span)) : 0.0f;
        // The last frame takes the final point itself, so rounding in the summed lengths cannot
        // leave the rail short.
        positions.push_back(f == frames - 1 ? points[n - 1] : dense[seg] + (dense[seg + 1] - dense[seg]) * u);
    }
    for (int f = 0; f < frames; ++f) {
        // Each frame faces the next one. The last has no next, so it keeps the heading it arrived
        // with.
        const Vec3 dir = f + 1 < frames ? positions[size_t(f) + 1] - positions[size_t(f)]
                                        : positions[size_t(f)] - positions[size_t(f) - 1];
        const Rot r = Rot::LookAlong(dir);
        const Vec3 &p = positions[size_t(f)];
        keys.push_back({p.x, p.y, p.z, r.x, r.y, r.z, r.w});
    }
    return keys;
}

Built BuildLevel(const SourceFile &source, const std::string &stem) {
    Built built;
    Mesh world;
    std::vector<Vec3> points;
    long frames = 0;
    int railLine = 0;
    float nearRadius = 0;  // 0: every set holds every triangle
    for (const SourceLine &line : source.Lines()) {
        Cursor c(source, line);
        const std::string word = c.Word("statement");
        if (word == "piece") {
            Piece piece = ReadPiece(c);
            world.Append(piece.mesh);
            built.inputs.insert(built.inputs.end(), piece.inputs.begin(), piece.inputs.end());
            if (world.vertices.size() > 65536)
                c.Fail("the level has more than 65536 vertices, more than 16-bit indices reach");
        } else if (word == "rail") {
            // railLine serves both as the mark that a rail was seen and as the place later errors
            // point to.
            if (railLine) c.Fail("a level has one rail line");
            frames = c.Integer("rail frames", 1, 65535);
            railLine = line.number;
        } else if (word == "point") {
            Vec3 p;
            p.x = c.Number("x");
            p.y = c.Number("y");
            p.z = c.Number("z");
            if (!points.empty() && (p - points.back()).Length() == 0) c.Fail("point repeats the point before it");
            points.push_back(p);
        } else if (word == "sets") {
            const std::string how = c.Word("all or near");
            if (how == "all") nearRadius = 0;
            else if (how == "near") nearRadius = c.Positive("near distance");
            else c.Fail("sets takes all or near, not '" + how + "'");
        } else {
            c.Fail("unknown statement '" + word + "' (piece, rail, point or sets)");
        }
        c.End();
    }
    if (world.triangles.empty()) throw BuildError(source.Path(), 0, "no piece lines: the level has no geometry");
    if (!railLine) throw BuildError(source.Path(), 0, "no rail line");
    if (points.empty()) throw BuildError(source.Path(), railLine, "the rail has no point lines");
    if (frames > 1 && points.size() < 2)
        throw BuildError(source.Path(), railLine, "a rail of more than one frame needs two points or more");

    const std::vector<formats::PathKey> rail = SmoothRail(points, int(frames));
    std::vector<formats::MapVertex> vertices;
    for (const MeshVertex &v : world.vertices)
        vertices.push_back({v.p.x, v.p.y, v.p.z, v.rgba[0], v.rgba[1], v.rgba[2], v.rgba[3], v.u, v.v});
    // Narrowing loses nothing, since the vertex count was held to 65536 as pieces were added.
    std::vector<uint16_t> all(world.triangles.begin(), world.triangles.end());
    std::vector<std::vector<uint16_t>> sets(rail.size());
    for (size_t f = 0; f < rail.size(); ++f) {
        if (nearRadius <= 0) {
            sets[f] = all;
            continue;
        }
        // What is near the frame or the next one, where the camera is heading.
        const formats::PathKey &k0 = rail[f], &k1 = rail[std::min(f + 1, rail.size() - 1)];
        const Vec3 here(k0.px, k0.py, k0.pz), next(k1.px, k1.py, k1.pz);
        for (size_t t = 0; t + 2 < world.triangles.size(); t += 3) {
            const Vec3 &a = world.vertices[world.triangles[t]].p, &b = world.vertices[world.triangles[t + 1]].p,
                       &c = world.vertices[world.triangles[t + 2]].p;
            // Either position being in reach is enough. Triangles keep their order from the world
            // mesh, and a frame with nothing near gets an empty set.
            if (TriangleDistance(here, a, b, c) <= nearRadius || TriangleDistance(next, a, b, c) <= nearRadius)
                sets[f].insert(sets[f].end(), {all[t], all[t + 1], all[t + 2]});
        }
    }
    built.files.emplace_back(stem + ".map", formats::MapFile(rail, vertices, {}, sets));
    return built;
}

}  // namespace content
