#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Source.h"

namespace content {

struct Vec3 {
    float x = 0, y = 0, z = 0;
    Vec3() = default;
    Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    Vec3 operator+(const Vec3 &o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(const Vec3 &o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    float Dot(const Vec3 &o) const { return x * o.x + y * o.y + z * o.z; }
    Vec3 Cross(const Vec3 &o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    float Length() const;
};

// Rotations as the engine's quaternions: x, y, z, w; forward is +Z, up +Y.
struct Rot {
    float x = 0, y = 0, z = 0, w = 1;
    // Roll about Z, then pitch about X (positive looks down), then yaw about
    // Y (positive turns from +Z toward +X); angles in degrees.
    static Rot FromDegrees(float yaw, float pitch, float roll);
    // Looks along dir with no roll; identity for a zero direction.
    static Rot LookAlong(const Vec3 &dir);
    Rot operator*(const Rot &o) const;  // o first, then this
    Vec3 Apply(const Vec3 &v) const;
    // Spherical blend along the shorter arc, normalised.
    static Rot Slerp(const Rot &a, const Rot &b, float t);
};

// A placed rigid transform: p' = move + turn(p).
struct Pose {
    Vec3 move;
    Rot turn;
    Vec3 Apply(const Vec3 &p) const { return move + turn.Apply(p); }
    Pose Then(const Pose &outer) const;  // this first, then outer
};

struct MeshVertex {
    Vec3 p;
    float u = 0, v = 0;
    uint8_t rgba[4] = {255, 255, 255, 255};
};

// Triangles wound counter-clockwise seen from their front.
struct Mesh {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> triangles;  // three vertex numbers each
    void Append(const Mesh &more);
};

// One shape with its placement, read from words such as
//   box 2 1 4 at 0 0.5 0 turn 90 0 0 colour 200 180 160 255 tile 1
// Texture coordinates have v = 0 at the top of the image.
struct Piece {
    Mesh mesh;                // placed
    Vec3 at;                  // the placement's origin
    std::vector<std::string> inputs;  // files read (OBJ)
};

// Reads the shape at the cursor and the placement words that follow, up to
// the end of the line or a word in `stopWords` (left for the caller).
Piece ReadPiece(Cursor &cursor, const std::vector<std::string> &stopWords = {});

}  // namespace content
