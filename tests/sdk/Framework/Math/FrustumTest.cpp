#include <gtest/gtest.h>

#include <cstring>

#include "Math/Frustum.h"
#include "Math/Matrix.h"

namespace {

Matrix Projection() {
    Matrix p;
    MatrixPerspectiveFovRH(p, TOLVANE_PI / 2.0f, 1.0f, 1.0f, 100.0f, 0);
    return p;
}

}  // namespace

TEST(Frustum, PerspectivePointTable) {
    const Frustum f(Projection());
    struct Case {
        Vector3 p;
        bool inside;
    } cases[] = {
        {{0, 0, -10}, true},
        {{0, 0, 10}, false},     // behind the eye
        {{0, 0, -0.5f}, false},  // before the near plane
        {{0, 0, -200}, false},   // beyond the far plane
        {{20, 0, -10}, false},   // right of the view
        {{-20, 0, -10}, false},  // left
        {{0, 20, -10}, false},   // above
        {{0, -20, -10}, false},  // below
        {{9, 9, -10}, true},     // near a corner, inside the 90-degree view
        {{0, 0, -99}, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(f.PointInFrustum(c.p), c.inside) << c.p.x << ", " << c.p.y << ", " << c.p.z;
    }
}

TEST(Frustum, PlanesFromRows) {
    const Matrix m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    const Frustum f(m);
    // near R3 + R2, far R3 - R2, top R3 - R1, bottom R3 + R1, left R3 + R0, right R3 - R0
    const float expected[6][4] = {{22, 24, 26, 28}, {4, 4, 4, 4},     {8, 8, 8, 8},
                                  {18, 20, 22, 24}, {14, 16, 18, 20}, {12, 12, 12, 12}};
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(f.planes[i].x, expected[i][0]) << i;
        EXPECT_EQ(f.planes[i].y, expected[i][1]) << i;
        EXPECT_EQ(f.planes[i].z, expected[i][2]) << i;
        EXPECT_EQ(f.planes[i].w, expected[i][3]) << i;
    }
    // Both constructors agree for the same sixteen values.
    const Frustum g(m.m);
    EXPECT_EQ(std::memcmp(f.planes, g.planes, sizeof f.planes), 0);
    const Frustum h(Projection().m);
    const Frustum k(Projection());
    EXPECT_EQ(std::memcmp(h.planes, k.planes, sizeof h.planes), 0);
}

TEST(Frustum, ValueZeroCountsAsInside) {
    // Rows with a fourth element of 0 give planes through the origin.
    const float rows[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
    const Frustum f(rows);
    EXPECT_TRUE(f.PointInFrustum(Vector3(0, 0, 0)));
    EXPECT_FALSE(f.PointInFrustum(Vector3(0.5f, 0, 0)));
    // A zero matrix: every plane is zero, so every point is inside.
    const float zero[16] = {};
    EXPECT_TRUE(Frustum(zero).PointInFrustum(Vector3(1e6f, -3, 2)));
}

TEST(Frustum, SphereTable) {
    const Frustum f(Projection());
    struct Case {
        Vector3 c;
        float r;
        bool inside;
    } cases[] = {
        {{0, 0, -10}, 1, true},
        {{0, 0, 10}, 1, false},      // behind the eye
        {{0, 0, 3}, 4, true},        // behind, but reaching past the near plane
        {{0, 0, -0.5f}, 0.1f, false},
        {{15, 0, -10}, 1, false},    // right of the 90-degree view
        {{15, 0, -10}, 4, true},     // its edge 3.5 from the side plane reaches in
        {{-15, 0, -10}, 3, false},   // 3.54 outside the left plane
        {{0, -15, -10}, 4, true},
        {{0, 0, -103}, 2, false},    // beyond the far plane
        {{0, 0, -101}, 2, true},
        {{0, 0, -10}, 0, true},      // a point
    };
    for (const Case &c : cases)
        EXPECT_EQ(f.SphereInFrustum(c.c, c.r), c.inside) << c.c.x << ", " << c.c.y << ", " << c.c.z << " r " << c.r;
    // Zero planes cut nothing off.
    const float zero[16] = {};
    EXPECT_TRUE(Frustum(zero).SphereInFrustum(Vector3(1e6f, -3, 2), 0.0f));
}
