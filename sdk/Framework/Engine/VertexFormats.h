#pragma once
#include <cstring>

#include "Math/Vector2.h"

// Vertex records: fixed byte layouts with no padding, so a record's size is
// its stride in client arrays and buffer objects and its size in files.
// Colours are four bytes red, green, blue, alpha. The constructors that take
// a colour as one 32-bit value store its bytes as they lie in memory (on a
// little-endian machine the lowest byte is red).

struct VertexPos {
    float x, y, z;

    VertexPos() : x(0.0f), y(0.0f), z(0.0f) {}
    VertexPos(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
};

// Positions in steps of 1/128 of a unit; the model drawer scales them back.
struct VertexPos16Clr {
    short x, y, z;
    unsigned char color[4];

    VertexPos16Clr() : x(0), y(0), z(0), color{0, 0, 0, 0} {}
    VertexPos16Clr(short x_, short y_, short z_, unsigned int color_) : x(x_), y(y_), z(z_) {
        std::memcpy(color, &color_, 4);
    }
    // Scales by 127 (not 128), truncates toward zero and keeps the low 16 bits.
    VertexPos16Clr(float x_, float y_, float z_, unsigned int color_);
};

struct VertexPosClr {
    float x, y, z;
    unsigned char color[4];

    VertexPosClr() : x(0.0f), y(0.0f), z(0.0f), color{0, 0, 0, 0} {}
    VertexPosClr(float x_, float y_, float z_, unsigned int color_) : x(x_), y(y_), z(z_) {
        std::memcpy(color, &color_, 4);
    }
};

struct VertexPosClrTex {
    float x, y, z;
    unsigned char color[4];
    Vector2 uv;

    VertexPosClrTex() : x(0.0f), y(0.0f), z(0.0f), color{0, 0, 0, 0} {}
    VertexPosClrTex(float x_, float y_, float z_, unsigned int color_, float u, float v)
        : x(x_), y(y_), z(z_), uv(u, v) {
        std::memcpy(color, &color_, 4);
    }
};

struct VertexPosTex {
    float x, y, z;
    Vector2 uv;

    VertexPosTex() : x(0.0f), y(0.0f), z(0.0f) {}
    VertexPosTex(float x_, float y_, float z_, float u, float v) : x(x_), y(y_), z(z_), uv(u, v) {}
};

struct VertexPosNrmTex {
    float x, y, z;
    float nx, ny, nz;
    float reserved[6];  // always 0
    Vector2 uv;

    VertexPosNrmTex() : x(0.0f), y(0.0f), z(0.0f), nx(0.0f), ny(0.0f), nz(0.0f), reserved{0, 0, 0, 0, 0, 0} {}
    VertexPosNrmTex(float px, float py, float pz, float nx_, float ny_, float nz_, float u, float v)
        : x(px), y(py), z(pz), nx(nx_), ny(ny_), nz(nz_), reserved{0, 0, 0, 0, 0, 0}, uv(u, v) {}
};

struct VertexTex {
    Vector2 uv;

    VertexTex() {}
    VertexTex(float u, float v) : uv(u, v) {}
};

struct VertexClr {
    unsigned char color[4];

    VertexClr() : color{0, 0, 0, 0} {}
    explicit VertexClr(unsigned int color_) { std::memcpy(color, &color_, 4); }
};

static_assert(sizeof(VertexPos) == 12, "VertexPos layout");
static_assert(sizeof(VertexPos16Clr) == 10, "VertexPos16Clr layout");
static_assert(sizeof(VertexPosClr) == 16, "VertexPosClr layout");
static_assert(sizeof(VertexPosClrTex) == 24, "VertexPosClrTex layout");
static_assert(sizeof(VertexPosTex) == 20, "VertexPosTex layout");
static_assert(sizeof(VertexPosNrmTex) == 56, "VertexPosNrmTex layout");
static_assert(sizeof(VertexTex) == 8, "VertexTex layout");
static_assert(sizeof(VertexClr) == 4, "VertexClr layout");
