#include "code/game/level/SceneOccluders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

VertexPosClrTex V(float x, float y, float z) {
    VertexPosClrTex v{};
    v.x = x;
    v.y = y;
    v.z = z;
    return v;
}

// A wall across z = 100, from x -50 to 50 and y 0 to 100, facing -z (drawn
// as seen from z < 100): two triangles wound counter-clockwise from there.
void AddWall(std::vector<VertexPosClrTex> &vertices, std::vector<unsigned short> &set, float z) {
    const unsigned short base = static_cast<unsigned short>(vertices.size());
    vertices.push_back(V(-50.0f, 0.0f, z));
    vertices.push_back(V(50.0f, 0.0f, z));
    vertices.push_back(V(50.0f, 100.0f, z));
    vertices.push_back(V(-50.0f, 100.0f, z));
    for (unsigned short i : {0, 2, 1, 0, 3, 2}) set.push_back(static_cast<unsigned short>(base + i));
}

struct Segment {
    const char *what;
    Vector3 from, to;
    bool blockedOneSided, blockedTwoSided;
};

TEST(SceneOccluders, AWallHidesWhatLiesBehindItFromTheSideItIsDrawnFrom) {
    std::vector<VertexPosClrTex> vertices;
    std::vector<unsigned short> set;
    AddWall(vertices, set, 100.0f);
    SceneOccluders occluders;
    // The same triangles in three sets, one of them started at another corner.
    std::vector<unsigned short> turned = {set[1], set[2], set[0], set[3], set[4], set[5]};
    occluders.Build(vertices, {set, set, turned});
    EXPECT_EQ(occluders.TriangleCount(), 2u);

    const Segment segments[] = {
        {"through its front", Vector3(0, 50, 0), Vector3(0, 50, 200), true, true},
        {"through its back", Vector3(0, 50, 200), Vector3(0, 50, 0), false, true},
        {"short of it", Vector3(0, 50, 0), Vector3(0, 50, 90), false, false},
        {"ending on it", Vector3(0, 50, 0), Vector3(0, 50, 100), false, false},
        {"past its edge", Vector3(0, 50, 0), Vector3(120, 50, 200), false, false},
        {"over its top", Vector3(0, 150, 0), Vector3(0, 150, 200), false, false},
        {"slanting through its corner", Vector3(-40, 10, 0), Vector3(-60, -10, 200), true, true},
        {"along it", Vector3(-60, 50, 100), Vector3(60, 50, 100), false, false},
    };
    for (const Segment &s : segments) {
        EXPECT_EQ(occluders.Blocks(s.from, s.to, false), s.blockedOneSided) << s.what;
        EXPECT_EQ(occluders.Blocks(s.from, s.to, true), s.blockedTwoSided) << s.what;
    }

    occluders.Clear();
    EXPECT_FALSE(occluders.Blocks(Vector3(0, 50, 0), Vector3(0, 50, 200), true));
    // An index past the vertices names no triangle.
    occluders.Build(vertices, {{0, 2, 99}});
    EXPECT_EQ(occluders.TriangleCount(), 0u);
    // A damaged map's corners that are not numbers make no face; the rest stand.
    std::vector<VertexPosClrTex> damaged = vertices;
    for (int i = 0; i < 40; ++i) AddWall(damaged, set, float(200 + i));
    damaged[8].x = NAN;
    damaged[13].y = INFINITY;
    occluders.Build(damaged, {set});
    EXPECT_EQ(occluders.TriangleCount(), 2u + 80u - 3u);
    EXPECT_TRUE(occluders.Blocks(Vector3(0, 50, 0), Vector3(0, 50, 150), false));
}

// Thousands of faces, each held by several overlapping sets as a level's
// stretches hold them, are kept once each.
TEST(SceneOccluders, OverlappingSetsKeepEachFaceOnce) {
    std::vector<VertexPosClrTex> vertices;
    std::vector<unsigned short> all;
    for (int i = 0; i < 1500; ++i) AddWall(vertices, all, float(i));
    ASSERT_EQ(all.size(), 9000u);
    // Three stretches overlapping by half, one started at other corners.
    const std::vector<unsigned short> a(all.begin(), all.begin() + 6000), b(all.begin() + 3000, all.end());
    std::vector<unsigned short> turned;
    for (size_t i = 0; i + 2 < all.size(); i += 3)
        for (int k : {2, 0, 1}) turned.push_back(all[i + size_t(k)]);
    SceneOccluders occluders;
    occluders.Build(vertices, {a, b, turned, a});
    EXPECT_EQ(occluders.TriangleCount(), 3000u);
    EXPECT_TRUE(occluders.Blocks(Vector3(0, 50, -10), Vector3(0, 50, 2000), false));
}

// A set that follows a run met before and then leaves it (a new face, a
// face started at another corner, an index past the vertices) keeps every
// new face and each old one once.
TEST(SceneOccluders, NewFacesAmongRunsMetBeforeAreKept) {
    std::vector<VertexPosClrTex> vertices;
    std::vector<std::vector<unsigned short>> walls(100);
    for (int i = 0; i < 100; ++i) AddWall(vertices, walls[size_t(i)], float(i));
    const auto join = [&](std::initializer_list<int> which) {
        std::vector<unsigned short> set;
        for (int w : which) set.insert(set.end(), walls[size_t(w)].begin(), walls[size_t(w)].end());
        return set;
    };
    const std::vector<unsigned short> first = join({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    std::vector<unsigned short> second = join({0, 1, 2, 60, 3, 4});
    const std::vector<unsigned short> past = {0, 1, 9999};
    second.insert(second.end(), past.begin(), past.end());
    const std::vector<unsigned short> &five = walls[5];
    for (size_t i = 0; i + 2 < five.size(); i += 3)
        for (int k : {1, 2, 0}) second.push_back(five[i + size_t(k)]);
    const std::vector<unsigned short> rest = join({6, 7, 70, 8, 9});
    second.insert(second.end(), rest.begin(), rest.end());
    SceneOccluders occluders;
    occluders.Build(vertices, {first, second, join({9, 80})});
    EXPECT_EQ(occluders.TriangleCount(), 26u);
    for (int z : {60, 70, 80, 3, 9})
        EXPECT_TRUE(occluders.Blocks(Vector3(0, 50, z - 0.5f), Vector3(0, 50, z + 0.5f), false)) << "wall " << z;
    EXPECT_FALSE(occluders.Blocks(Vector3(0, 50, 89.5f), Vector3(0, 50, 90.5f), false));
}

// Faces spread ever wider apart (each wall 1.3 times as far as the one
// before) make a lopsided tree; every one of them is still found.
TEST(SceneOccluders, FacesSpreadEverWiderApartAreEachFound) {
    std::vector<VertexPosClrTex> vertices;
    std::vector<unsigned short> set;
    std::vector<float> depths;
    for (float z = 1.0f; depths.size() < 200; z *= 1.3f) {
        AddWall(vertices, set, z);
        depths.push_back(z);
    }
    SceneOccluders occluders;
    occluders.Build(vertices, {set});
    ASSERT_EQ(occluders.TriangleCount(), 400u);
    for (const float z : depths) {
        const float margin = z * 0.01f + 0.25f;
        EXPECT_TRUE(occluders.Blocks(Vector3(0, 50, z - margin), Vector3(0, 50, z + margin), false)) << "wall at " << z;
        EXPECT_FALSE(occluders.Blocks(Vector3(0, 150, z - margin), Vector3(0, 150, z + margin), false)) << "over " << z;
    }
}

// Many walls in the tree answer as every face tried one by one does.
TEST(SceneOccluders, TheTreeAnswersAsEveryFaceTriedInTurn) {
    std::vector<VertexPosClrTex> vertices;
    std::vector<unsigned short> set;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> place(-2000.0f, 2000.0f);
    std::vector<Vector3> offsets;
    for (int i = 0; i < 300; ++i) {
        const Vector3 at(place(random), place(random) * 0.1f, place(random));
        offsets.push_back(at);
        const unsigned short base = static_cast<unsigned short>(vertices.size());
        AddWall(vertices, set, 0.0f);
        for (size_t v = base; v < vertices.size(); ++v) {
            vertices[v].x += at.x;
            vertices[v].y += at.y;
            vertices[v].z += at.z;
        }
    }
    SceneOccluders tree;
    tree.Build(vertices, {set});
    ASSERT_EQ(tree.TriangleCount(), 600u);
    std::vector<SceneOccluders> walls(offsets.size());
    for (size_t w = 0; w < walls.size(); ++w)
        walls[w].Build(vertices, {std::vector<unsigned short>(set.begin() + long(6 * w), set.begin() + long(6 * w + 6))});
    int blocked = 0;
    for (int i = 0; i < 500; ++i) {
        const Vector3 from(place(random), place(random) * 0.1f, place(random));
        const Vector3 to(place(random), place(random) * 0.1f, place(random));
        bool any = false;
        for (const SceneOccluders &wall : walls) any = any || wall.Blocks(from, to, false);
        EXPECT_EQ(tree.Blocks(from, to, false), any) << "segment " << i;
        blocked += any;
    }
    // Some of them, not all.
    EXPECT_GT(blocked, 10);
    EXPECT_LT(blocked, 490);
}

}  // namespace
