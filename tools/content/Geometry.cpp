/*
 * Builds triangle meshes from one-line shape descriptions and supplies the rotation and pose
 * arithmetic that goes with them. ReadPiece parses the whole description first, then calls one
 * shape builder, which works around the origin, or loads an OBJ file. Only then does it scale,
 * turn, move, colour and remap the vertices. The shape builders wind triangles counter-clockwise
 * seen from outside, or from above for a strip, and put v = 0 at the top of the image; new shapes
 * must do the same, since later steps work on any mesh alike.
 */
#include "Geometry.h"

#include <tiny_obj_loader.h>

#include <cmath>
#include <map>
#include <utility>

namespace content {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDegrees = kPi / 180.0f;

// Box face with its outward normal uAxis x vAxis.
void Face(Mesh &m, const Vec3 &centre, const Vec3 &uAxis, const Vec3 &vAxis, float halfU, float halfV, float uSpan,
          float vSpan) {
    const uint32_t base = uint32_t(m.vertices.size());
    // Counter-clockwise as seen from the side the normal points to, so the two triangles below
    // face outward. Both axes must be unit length and at right angles.
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto &c : corners) {
        MeshVertex v;
        v.p = centre + uAxis * (c[0] * halfU) + vAxis * (c[1] * halfV);
        v.u = (c[0] + 1) * 0.5f * uSpan;
        // The corner at +vAxis gets v = 0 and the one at -vAxis gets vSpan, which puts the image's
        // top at the top of the face.
        v.v = (1 - c[1]) * 0.5f * vSpan;
        m.vertices.push_back(v);
    }
    m.triangles.insert(m.triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// The six faces share no vertices, giving 24, because each needs its own texture coordinates. With
// tile above 0 the texture repeats every tile units, so a side of 4 with tile 2 spans 0 to 2;
// otherwise each face shows the image once.
Mesh Box(float sx, float sy, float sz, float tile) {
    Mesh m;
    const float hx = sx / 2, hy = sy / 2, hz = sz / 2;
    auto span = [tile](float size) { return tile > 0 ? size / tile : 1.0f; };
    Face(m, {hx, 0, 0}, {0, 0, -1}, {0, 1, 0}, hz, hy, span(sz), span(sy));
    Face(m, {-hx, 0, 0}, {0, 0, 1}, {0, 1, 0}, hz, hy, span(sz), span(sy));
    Face(m, {0, hy, 0}, {1, 0, 0}, {0, 0, -1}, hx, hz, span(sx), span(sz));
    Face(m, {0, -hy, 0}, {1, 0, 0}, {0, 0, 1}, hx, hz, span(sx), span(sz));
    Face(m, {0, 0, hz}, {1, 0, 0}, {0, 1, 0}, hx, hy, span(sx), span(sy));
    Face(m, {0, 0, -hz}, {-1, 0, 0}, {0, 1, 0}, hx, hy, span(sx), span(sy));
    return m;
}

// About the Y axis; side, then the top and bottom caps.
Mesh Cylinder(float radius, float height, int segments) {
    Mesh m;
    const float h = height / 2;
    // One column more than there are segments: the last lies on the first but has u = 1 instead of
    // 0. Sharing them would squeeze the whole texture backwards into the final segment.
    for (int i = 0; i <= segments; ++i) {
        const float a = 2 * kPi * float(i) / float(segments);
        MeshVertex bottom, top;
        bottom.p = {radius * std::sin(a), -h, radius * std::cos(a)};
        top.p = {bottom.p.x, h, bottom.p.z};
        bottom.u = top.u = float(i) / float(segments);
        bottom.v = 1;
        top.v = 0;
        m.vertices.push_back(bottom);
        m.vertices.push_back(top);
    }
    for (uint32_t i = 0; i < uint32_t(segments); ++i) {
        const uint32_t b0 = 2 * i, t0 = b0 + 1, b1 = b0 + 2, t1 = b0 + 3;
        m.triangles.insert(m.triangles.end(), {b0, b1, t1, b0, t1, t0});
    }
    // Caps have their own rim vertices, since their texture coordinates trace a circle in the
    // image rather than the side's strip. With 8 segments the side has 18 vertices and each cap
    // 10.
    for (int cap = 0; cap < 2; ++cap) {
        const float y = cap == 0 ? h : -h;
        const uint32_t centre = uint32_t(m.vertices.size());
        MeshVertex c;
        c.p = {0, y, 0};
        c.u = c.v = 0.5f;
        m.vertices.push_back(c);
        for (int i = 0; i <= segments; ++i) {
            const float a = 2 * kPi * float(i) / float(segments);
            MeshVertex v;
            v.p = {radius * std::sin(a), y, radius * std::cos(a)};
            v.u = 0.5f + 0.5f * std::sin(a);
            v.v = 0.5f + 0.5f * std::cos(a);
            m.vertices.push_back(v);
        }
        for (uint32_t i = 0; i < uint32_t(segments); ++i) {
            const uint32_t r0 = centre + 1 + i, r1 = r0 + 1;
            // Angles run from +Z toward +X, which is counter-clockwise seen from above. The bottom
            // cap is seen from below, so its order is reversed.
            if (cap == 0) m.triangles.insert(m.triangles.end(), {centre, r0, r1});
            else m.triangles.insert(m.triangles.end(), {centre, r1, r0});
        }
    }
    return m;
}

// Rows run from the top pole to the bottom one, each with a doubled seam column as on the
// cylinder. 4 rings and 8 segments give 5 rows of 9 vertices and 48 triangles.
Mesh Sphere(float radius, int rings, int segments) {
    Mesh m;
    for (int i = 0; i <= rings; ++i) {
        const float t = kPi * float(i) / float(rings);
        for (int j = 0; j <= segments; ++j) {
            const float a = 2 * kPi * float(j) / float(segments);
            MeshVertex v;
            v.p = {radius * std::sin(t) * std::sin(a), radius * std::cos(t), radius * std::sin(t) * std::cos(a)};
            v.u = float(j) / float(segments);
            v.v = float(i) / float(rings);
            m.vertices.push_back(v);
        }
    }
    const uint32_t row = uint32_t(segments + 1);
    for (uint32_t i = 0; i < uint32_t(rings); ++i) {
        for (uint32_t j = 0; j < uint32_t(segments); ++j) {
            const uint32_t ul = i * row + j, ur = ul + 1, ll = ul + row, lr = ll + 1;
            // At a pole a whole row falls on one point, so one triangle of each cell there would
            // have no area. The first ring skips the upper triangle and the last ring the lower
            // one.
            if (i + 1 < uint32_t(rings)) m.triangles.insert(m.triangles.end(), {ll, lr, ur});
            if (i > 0) m.triangles.insert(m.triangles.end(), {ll, ur, ul});
        }
    }
    return m;
}

// Deterministic bumps in [0, 1) per grid point.
float Bump(uint32_t i, uint32_t j, uint32_t seed) {
    // Unsigned arithmetic wraps, so the same cell and seed give the same bump on any machine.
    // Keeping 24 bits matters too: a float holds them exactly, so the result cannot round up to 1.
    uint32_t h = i * 0x9E3779B1u ^ (j + 0x7F4A7C15u) * 0x85EBCA77u ^ seed * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return float(h & 0xFFFFFF) / float(0x1000000);
}

// A terrain strip on the XZ plane facing +Y, running along Z.
Mesh Strip(float width, float length, int across, int along, float bump, uint32_t seed, float tile) {
    Mesh m;
    // Without a tile size the image is stretched once over the whole strip.
    const float uSpan = tile > 0 ? width / tile : 1.0f, vSpan = tile > 0 ? length / tile : 1.0f;
    for (int j = 0; j <= along; ++j) {
        for (int i = 0; i <= across; ++i) {
            MeshVertex v;
            const float s = float(i) / float(across), t = float(j) / float(along);
            // Centred on the origin in x and z, with heights from 0 up to bump. Row 0 lies at z =
            // +length / 2, which the winding below depends on.
            v.p = {(s - 0.5f) * width, bump * Bump(uint32_t(i), uint32_t(j), seed), (0.5f - t) * length};
            v.u = s * uSpan;
            v.v = t * vSpan;
            m.vertices.push_back(v);
        }
    }
    const uint32_t row = uint32_t(across + 1);
    for (uint32_t j = 0; j < uint32_t(along); ++j) {
        for (uint32_t i = 0; i < uint32_t(across); ++i) {
            // Row j is the far (larger z) edge.
            const uint32_t ll = j * row + i, lr = ll + 1, ul = ll + row, ur = ul + 1;
            m.triangles.insert(m.triangles.end(), {ll, lr, ur, ll, ur, ul});
        }
    }
    return m;
}

Mesh Obj(const Cursor &cursor, const std::string &path) {
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warn, err;
    // Keeps the final slash: 'a/b.obj' gives 'a/'. Without a slash, rfind returns npos, and adding
    // 1 wraps it to 0, so dir is empty. The final true below asks the loader to split polygons
    // into triangles, so indices come in threes.
    const std::string dir = path.substr(0, path.rfind('/') + 1);
    if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, path.c_str(), dir.c_str(), true)) {
        while (!err.empty() && (err.back() == '\n' || err.back() == '\r')) err.pop_back();
        cursor.Fail("cannot load the OBJ file " + path + (err.empty() ? "" : ": " + err));
    }
    Mesh m;
    // An OBJ face corner numbers its position and texture coordinate separately, while a
    // MeshVertex holds both. Each distinct pair becomes one vertex, reused across shapes; normals
    // are ignored, so corners differing only in those are merged.
    std::map<std::pair<int, int>, uint32_t> seen;
    for (const tinyobj::shape_t &shape : shapes) {
        for (const tinyobj::index_t &index : shape.mesh.indices) {
            const std::pair<int, int> key(index.vertex_index, index.texcoord_index);
            auto found = seen.find(key);
            if (found != seen.end()) {
                m.triangles.push_back(found->second);
                continue;
            }
            if (index.vertex_index < 0 || size_t(3 * index.vertex_index + 2) >= attrib.vertices.size())
                cursor.Fail("OBJ file " + path + " names a vertex it lacks");
            MeshVertex v;
            const float *p = &attrib.vertices[size_t(3 * index.vertex_index)];
            v.p = {p[0], p[1], p[2]};
            // A corner without a texture coordinate has a negative index and keeps u = v = 0.
            if (index.texcoord_index >= 0 && size_t(2 * index.texcoord_index + 1) < attrib.texcoords.size()) {
                v.u = attrib.texcoords[size_t(2 * index.texcoord_index)];
                // OBJ files count v from the bottom of the image, the meshes here from the top.
                v.v = 1.0f - attrib.texcoords[size_t(2 * index.texcoord_index) + 1];
            }
            seen[key] = uint32_t(m.vertices.size());
            m.triangles.push_back(uint32_t(m.vertices.size()));
            m.vertices.push_back(v);
        }
    }
    if (m.triangles.empty()) cursor.Fail("OBJ file " + path + " has no faces");
    return m;
}

bool IsStop(const Cursor &cursor, const std::vector<std::string> &stopWords) {
    for (const std::string &w : stopWords)
        if (cursor.Peek() == w) return true;
    return false;
}

}  // namespace

float Vec3::Length() const { return std::sqrt(Dot(*this)); }

Vec3 ReadVec3(Cursor &cursor) {
    Vec3 v;
    v.x = cursor.Number("x");
    v.y = cursor.Number("y");
    v.z = cursor.Number("z");
    return v;
}

// Quaternions take half angles, and the rightmost factor acts first, hence roll, pitch, yaw. A yaw
// of 90 gives about (0, 0.707, 0, 0.707), which carries +Z to +X.
Rot Rot::FromDegrees(float yaw, float pitch, float roll) {
    const float y = yaw * kDegrees / 2, p = pitch * kDegrees / 2, r = roll * kDegrees / 2;
    Rot qy{0, std::sin(y), 0, std::cos(y)};
    Rot qp{std::sin(p), 0, 0, std::cos(p)};
    Rot qr{0, 0, std::sin(r), std::cos(r)};
    return qy * (qp * qr);
}

// Pitch is negated because positive pitch looks down: (0, 1, 1) gives yaw 0 and pitch -45. For a
// vertical direction flat is 0 and atan2(0, 0) yields yaw 0, so only the zero vector needs its own
// case.
Rot Rot::LookAlong(const Vec3 &dir) {
    const float flat = std::sqrt(dir.x * dir.x + dir.z * dir.z);
    if (flat == 0 && dir.y == 0) return Rot();
    const float yaw = std::atan2(dir.x, dir.z) / kDegrees;
    const float pitch = -std::atan2(dir.y, flat) / kDegrees;
    return FromDegrees(yaw, pitch, 0);
}

Rot Rot::operator*(const Rot &b) const {
    const Rot &a = *this;
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Same result as multiplying out q * v * conjugate(q), with two cross products instead. It holds
// only for unit quaternions; any other length would distort the vector.
Vec3 Rot::Apply(const Vec3 &v) const {
    const Vec3 q(x, y, z);
    const Vec3 t = q.Cross(v) * 2;
    return v + t * w + q.Cross(t);
}

Rot Rot::Slerp(const Rot &a, const Rot &b0, float t) {
    Rot b = b0;
    float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // q and -q are the same rotation. Flipping one when the dot product is negative makes the
    // blend take the shorter way round.
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    float wa = 1 - t, wb = t;
    // Near-equal rotations keep the linear weights: sin(angle) nears 0 there, and rounding could
    // push d past 1, where acos gives NaN. Otherwise, halfway from identity to a 90 degree yaw,
    // angle is 45 degrees and both weights are about 0.541.
    if (d < 0.9995f) {
        const float angle = std::acos(d), s = std::sin(angle);
        wa = std::sin((1 - t) * angle) / s;
        wb = std::sin(t * angle) / s;
    }
    Rot r{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
    const float len = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w);
    return {r.x / len, r.y / len, r.z / len, r.w / len};
}

// Expands outer(this(p)): the outer pose turns and shifts this move, and the turns multiply with
// the outer one on the left.
Pose Pose::Then(const Pose &outer) const { return {outer.Apply(move), outer.turn * turn}; }

void Mesh::Append(const Mesh &more) {
    // Taken before the insert, so it is the number the first added vertex gets: after 24 vertices,
    // triangle 0 1 2 becomes 24 25 26.
    const uint32_t base = uint32_t(vertices.size());
    vertices.insert(vertices.end(), more.vertices.begin(), more.vertices.end());
    for (uint32_t t : more.triangles) triangles.push_back(base + t);
}

namespace {

// A turn's sines round a hair off (a half turn leaves 2e-6 where 0 was
// meant): two pieces laid edge to edge would meet on points a hair apart,
// and the rasterizer shows the hair as a dashed seam. Placed points keep to
// a grid far finer than anything drawn, so those meet exactly.
const float kGrid = 1.0f / 1024.0f;

Vec3 Snapped(const Vec3 &p) {
    return {std::round(p.x / kGrid) * kGrid, std::round(p.y / kGrid) * kGrid, std::round(p.z / kGrid) * kGrid};
}

}  // namespace

Piece ReadPiece(Cursor &cursor, const std::vector<std::string> &stopWords) {
    Piece piece;
    const std::string shape = cursor.Word("shape");
    float tile = 0;
    bool tiles = false;
    std::string objPath;
    // What dims and counts mean depends on the shape; the calls to the builders below must read
    // them in the order they are filled here.
    float dims[3] = {1, 1, 1};
    long counts[2] = {1, 1};
    float bump = 0;
    long seed = 0;
    if (shape == "box") {
        dims[0] = cursor.Positive("box width");
        dims[1] = cursor.Positive("box height");
        dims[2] = cursor.Positive("box depth");
        tiles = true;
    } else if (shape == "cylinder") {
        dims[0] = cursor.Positive("cylinder radius");
        dims[1] = cursor.Positive("cylinder height");
        counts[0] = cursor.Integer("cylinder segments", 3, 256);
    } else if (shape == "sphere") {
        dims[0] = cursor.Positive("sphere radius");
        counts[0] = cursor.Integer("sphere rings", 2, 128);
        counts[1] = cursor.Integer("sphere segments", 3, 256);
    } else if (shape == "strip") {
        dims[0] = cursor.Positive("strip width");
        dims[1] = cursor.Positive("strip length");
        // 255 cells each way make 256 x 256 = 65536 vertices, as many as 16-bit indices can
        // number.
        counts[0] = cursor.Integer("strip cells across", 1, 255);
        counts[1] = cursor.Integer("strip cells along", 1, 255);
        bump = cursor.Number("strip bump height");
        seed = cursor.Integer("strip seed", 0, 0x7FFFFFFF);
        tiles = true;
    } else if (shape == "obj") {
        objPath = cursor.File().Resolve(cursor.Word("OBJ file"));
    } else {
        cursor.Fail("unknown shape '" + shape + "' (box, cylinder, sphere, strip or obj)");
    }

    Vec3 at;
    Rot turn;
    float scale = 1;
    uint8_t colour[4] = {255, 255, 255, 255};
    bool inside = false, remap = false;
    float rect[4] = {0, 0, 1, 1};
    // Placement words may come in any order, and a repeated one replaces the earlier value. They
    // are only stored here, because the tile size must be known before the mesh is built.
    while (!cursor.Done() && !IsStop(cursor, stopWords)) {
        const std::string word = cursor.Word("placement");
        if (word == "at") {
            at = ReadVec3(cursor);
        } else if (word == "turn") {
            // Separate declarators are evaluated left to right. Calls placed straight in the
            // argument list would have no fixed order and could swap the angles.
            const float yaw = cursor.Number("yaw"), pitch = cursor.Number("pitch"), roll = cursor.Number("roll");
            turn = Rot::FromDegrees(yaw, pitch, roll);
        } else if (word == "scale") {
            scale = cursor.Positive("scale");
        } else if (word == "colour") {
            for (uint8_t &c : colour) c = cursor.Byte("colour channel");
        } else if (word == "tile") {
            if (!tiles) cursor.Fail("tile applies to boxes and strips only");
            tile = cursor.Positive("tile size");
        } else if (word == "uv") {
            for (float &r : rect) r = cursor.Number("uv corner");
            remap = true;
        } else if (word == "inside") {
            inside = true;
        } else {
            cursor.Fail("unknown word '" + word + "' (at, turn, scale, colour, tile, uv or inside)");
        }
    }

    Mesh m;
    if (shape == "box") m = Box(dims[0], dims[1], dims[2], tile);
    else if (shape == "cylinder") m = Cylinder(dims[0], dims[1], int(counts[0]));
    else if (shape == "sphere") m = Sphere(dims[0], int(counts[0]), int(counts[1]));
    else if (shape == "strip") m = Strip(dims[0], dims[1], int(counts[0]), int(counts[1]), bump, uint32_t(seed), tile);
    else {
        m = Obj(cursor, objPath);
        piece.inputs.push_back(objPath);
    }
    for (MeshVertex &v : m.vertices) {
        // Scale, then turn, then move, whatever order the words had. With scale 2, turn 90 0 0 and
        // at 10 0 0, the point (0, 0, 1) goes to (0, 0, 2), (2, 0, 0) and then (12, 0, 0).
        v.p = Snapped(at + turn.Apply(v.p * scale));
        for (int i = 0; i < 4; ++i) v.rgba[i] = colour[i];
        if (remap) {
            // Maps 0 to 1 onto the rectangle: from 0.5 to 1, u = 0.25 becomes 0.625. Tiled
            // coordinates above 1 run on past its edge.
            v.u = rect[0] + v.u * (rect[2] - rect[0]);
            v.v = rect[1] + v.v * (rect[3] - rect[1]);
        }
    }
    // Swapping two corners reverses the winding, so the faces show from within, as for a sky or a
    // room.
    if (inside)
        for (size_t t = 0; t + 2 < m.triangles.size(); t += 3) std::swap(m.triangles[t + 1], m.triangles[t + 2]);
    piece.mesh = std::move(m);
    piece.at = at;
    return piece;
}

}  // namespace content
