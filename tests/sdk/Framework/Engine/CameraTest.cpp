#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "Engine/Camera.h"
#include "Engine/Client.h"
#include "Math/Util.h"
#include "kit/DebugCapture.h"

namespace {

void ExpectNear(const Vector3 &a, const Vector3 &b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// The camera reads the display size and rotation from gGfx; no context needed.
class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SystemModuleGfx::Create());
        gGfx->SetDisplayRotation(-90);  // 480 x 320
    }
    void TearDown() override { gGfx.reset(); }
};

Vector3 DirectionOf(float yawDeg, float elevationDeg) {
    const float y = yawDeg * TOLVANE_M_DEG2RAD, e = elevationDeg * TOLVANE_M_DEG2RAD;
    return Vector3(std::sin(y) * std::cos(e), std::sin(e), std::cos(y) * std::cos(e));
}

// A camera of the display's shape at (3, -2, 7), turned to the angles.
Camera TurnedCamera(float yawDeg, float elevationDeg) {
    Camera c;
    c.SetAspect(float(gGfx->GetDisplayWidth()) / float(gGfx->GetDisplayHeight()));
    c.LookAt(Vector3(3, -2, 7), Vector3(3, -2, 7) + DirectionOf(yawDeg, elevationDeg), Vector3(0, 1, 0));
    c.SnapFwd();
    return c;
}

}  // namespace

TEST_F(CameraTest, FreshCameraLooksAlongZ) {
    Camera c;
    ExpectNear(c.Fwd(), Vector3(0, 0, 1));
    ExpectNear(c.Up(), Vector3(0, 1, 0));
    ExpectNear(c.Right(), Vector3(-1, 0, 0));
    EXPECT_TRUE(c.Arrived());
    EXPECT_FLOAT_EQ(c.FOVDeg(), 60.0f);
    EXPECT_FLOAT_EQ(c.NearDist(), 1.0f);
    EXPECT_FLOAT_EQ(c.FarDist(), 2048.0f);
    c.SetFwdOffset(Vector3(1, 0, -1));
    ExpectNear(c.Fwd(), Vector3(1, 0, 0));
    ExpectNear(c.FwdNoOffset(), Vector3(0, 0, 1));
    c.Translate(Vector3(1, 2, 3));
    c.SetPosOffset(Vector3(0, 1, 0));
    ExpectNear(c.Position(), Vector3(1, 3, 3));
    ExpectNear(c.PositionNoOffset(), Vector3(1, 2, 3));
}

TEST_F(CameraTest, LookAtSetsTheTargetAngles) {
    struct Case {
        Vector3 target;
        float yaw, pitch;
    } cases[] = {
        {Vector3(0, 0, 10), 0, 0},
        {Vector3(10, 0, 0), 90, 0},
        {Vector3(0, 10, 0), 0, -90},
        {Vector3(-10, 0, 0), 270, 0},
    };
    for (const Case &k : cases) {
        Camera c;
        c.LookAt(Vector3(), k.target, Vector3(0, 1, 0));
        EXPECT_NEAR(c.TargetYaw(), k.yaw, 1e-3f) << k.target.x << k.target.y << k.target.z;
        EXPECT_NEAR(WrapDegrees180(c.TargetPitch() - k.pitch), 0.0f, 1e-3f);
        EXPECT_FALSE(c.Arrived());
        EXPECT_FLOAT_EQ(c.Yaw(), 0.0f) << "LookAt only sets targets";
    }
    // Too close: targets and the arrived flag keep their values; the position moves.
    testkit::DebugCapture capture;
    Camera c;
    c.LookAt(Vector3(), Vector3(10, 0, 0), Vector3(0, 1, 0));
    c.LookAt(Vector3(5, 5, 5), Vector3(5, 5, 5.0005f), Vector3(0, 1, 0));
    EXPECT_NEAR(c.TargetYaw(), 90.0f, 1e-3f);
    EXPECT_FALSE(c.Arrived());
    ExpectNear(c.PositionNoOffset(), Vector3(5, 5, 5));
    EXPECT_EQ(capture.Prints(), "Camera::LookAt: pos is too close to target\n");
}

TEST_F(CameraTest, TurnsByAQuarterButAtMostFiveDegreesPerTick) {
    Camera c;
    c.LookAt(Vector3(), DirectionOf(100, 0), Vector3(0, 1, 0));
    ASSERT_NEAR(c.TargetYaw(), 100.0f, 1e-3f);
    const float target = c.TargetYaw();
    int arrivals = 0, tick = 0;
    float previous = 0.0f;
    bool arrived = false;
    while (tick < 40) {
        const bool result = c.TickLerp();
        ++tick;
        const float step = c.Yaw() - previous;
        if (arrived) {
            EXPECT_FALSE(result) << tick;
            EXPECT_FLOAT_EQ(step, 0.0f) << "the yaw holds after arriving";
        } else {
            const float remaining = target - previous;
            const float expected = remaining >= 20.0f ? 5.0f : 0.25f * remaining;
            EXPECT_NEAR(step, expected, 1e-4f) << "tick " << tick;
            const bool within = std::fabs(target - c.Yaw()) < 1.0f;
            EXPECT_EQ(result, within) << "tick " << tick;
            arrived = within;
        }
        arrivals += result;
        previous = c.Yaw();
    }
    EXPECT_EQ(arrivals, 1);
    EXPECT_TRUE(c.Arrived());
    EXPECT_NEAR(c.Yaw(), 99.1553f, 1e-3f);  // 20 ticks of 5, then quarters until within 1
}

TEST_F(CameraTest, TurnsTheShortWayRound) {
    Camera c;
    c.Rotate(Vector3(0, 10, 0));
    c.SnapFwd();
    ASSERT_FLOAT_EQ(c.Yaw(), 10.0f);
    c.LookAt(Vector3(), DirectionOf(350, 0), Vector3(0, 1, 0));
    ASSERT_NEAR(c.TargetYaw(), 350.0f, 1e-3f);
    c.TickLerp();
    EXPECT_NEAR(c.Yaw(), 5.0f, 1e-3f);
    c.TickLerp();
    EXPECT_NEAR(c.Yaw(), 1.25f, 1e-3f);  // a quarter of the 15 left
}

TEST_F(CameraTest, ArrivedYawHoldsWhilePitchStillTurns) {
    Camera c;
    c.LookAt(Vector3(), Vector3(0, 0, 10), Vector3(0, 1, 0));
    EXPECT_TRUE(c.TickLerp()) << "already there: arrives at once";
    EXPECT_FALSE(c.TickLerp());
    c.Rotate(Vector3(8, 30, 0));
    EXPECT_FLOAT_EQ(c.TargetYaw(), 30.0f);
    EXPECT_FALSE(c.TickLerp());
    EXPECT_FLOAT_EQ(c.Yaw(), 0.0f);
    EXPECT_FLOAT_EQ(c.Pitch(), 2.0f);  // a quarter of 8
    // Positive pitch looks down.
    EXPECT_LT(c.Fwd().y, 0.0f);
}

TEST_F(CameraTest, TurnAngleTowardReportsArrival) {
    float a = 0;
    EXPECT_FALSE(Camera::TurnAngleToward(a, 40, 5, 0.25f));
    EXPECT_FLOAT_EQ(a, 5.0f);
    a = 10;
    EXPECT_TRUE(Camera::TurnAngleToward(a, 10, 5, 0.25f));
    a = 10;
    EXPECT_TRUE(Camera::TurnAngleToward(a, 11.2f, 5, 0.25f)) << "ends within 1 degree";
    a = 10;
    EXPECT_TRUE(Camera::TurnAngleToward(a, 10.0005f, 5, 0.25f));
    EXPECT_FLOAT_EQ(a, 10.0005f) << "snapped";
}

TEST_F(CameraTest, ProjectAndUnprojectTheScreenCentre) {
    for (int rotation : {-90, 90, 0}) {
        gGfx->SetDisplayRotation(rotation);
        const float w = float(gGfx->GetDisplayWidth()), h = float(gGfx->GetDisplayHeight());
        const Camera c = TurnedCamera(30, 20);
        Vector3 nearPoint, direction;
        ASSERT_TRUE(c.Unproject(Vector2(w / 2, h / 2), nearPoint, direction));
        ExpectNear(direction, c.Fwd(), 1e-3f);
        ExpectNear(nearPoint, c.Position() + c.Fwd() * c.NearDist(), 1e-3f);

        Vector2 screen;
        ASSERT_TRUE(c.Project(c.Position() + c.Fwd() * 50.0f, screen));
        EXPECT_NEAR(screen.x, w / 2, 1e-2f);
        EXPECT_NEAR(screen.y, h / 2, 1e-2f);
        // Up on screen is toward y = 0; right is toward x = w.
        ASSERT_TRUE(c.Project(c.Position() + c.Fwd() * 50.0f + c.Up() * 5.0f + c.Right() * 5.0f, screen));
        EXPECT_LT(screen.y, h / 2);
        EXPECT_GT(screen.x, w / 2);
        // A screen corner round-trips.
        ASSERT_TRUE(c.Unproject(Vector2(10, 20), nearPoint, direction));
        ASSERT_TRUE(c.Project(nearPoint + direction * 100.0f, screen));
        EXPECT_NEAR(screen.x, 10.0f, 0.05f);
        EXPECT_NEAR(screen.y, 20.0f, 0.05f);
        // Behind the camera: false, output untouched.
        screen = Vector2(-7, -7);
        EXPECT_FALSE(c.Project(c.Position() - c.Fwd() * 10.0f, screen));
        EXPECT_FLOAT_EQ(screen.x, -7.0f);
    }
}

TEST_F(CameraTest, ProjectionIsTurnedByTheDisplayRotationAndCached) {
    gGfx->SetDisplayRotation(0);
    Camera c;
    Matrix unturned, turned, expected, rot;
    c.CalculateProjectionMatrix(unturned);
    gGfx->SetDisplayRotation(-90);
    Matrix cached;
    c.CalculateProjectionMatrix(cached);
    EXPECT_EQ(cached, unturned) << "cached until the lens is touched";
    c.FOVDeg();  // a getter marks the projection for rebuilding
    c.CalculateProjectionMatrix(turned);
    MatrixPerspectiveFovRH(expected, 60.0f * TOLVANE_M_DEG2RAD, 1.0f, 1.0f, 2048.0f, -90);
    EXPECT_EQ(turned, expected);
    EXPECT_NE(turned, unturned);
}

TEST_F(CameraTest, ViewMatrixUsesOffsetsAndFollowsTicks) {
    Camera c;
    c.Translate(Vector3(0, 0, -5));
    c.SetPosOffset(Vector3(0, 1, 0));
    Matrix view;
    c.CalculateViewMatrix(view);
    Matrix expected;
    MatrixLookAtRH(expected, Vector3(0, 1, -5), Vector3(0, 1, -4), Vector3(0, 1, 0));
    EXPECT_EQ(view, expected);
    // The eye maps to the origin; a point ahead lies along -Z in view space.
    const Vector4 ahead = view * Vector4(0, 1, 5, 1);
    EXPECT_NEAR(ahead.x, 0.0f, 1e-4f);
    EXPECT_NEAR(ahead.z, -10.0f, 1e-4f);
    c.LookAt(Vector3(0, 1, -5), Vector3(10, 1, -5), Vector3(0, 1, 0));
    c.TickLerp();
    Matrix turned;
    c.CalculateViewMatrix(turned);
    EXPECT_NE(turned, view);
}

namespace {
class TestClient : public Client {
public:
    TestClient() : Client(7) {}
    Camera *GetCamera() override { return &camera; }
    const Camera *GetCamera() const override { return &camera; }
    Camera camera;
};
}  // namespace

TEST(Client, OwnsACameraWithEmptyHooks) {
    TestClient client;
    EXPECT_EQ(client.id, 7u);
    EXPECT_TRUE(client.Initialize());
    client.Tick();
    client.Draw();
    client.FrameBegin();
    client.FrameEnd();
    EXPECT_EQ(client.GetCamera(), &client.camera);
}

// What SphereInView keeps agrees with what Project puts on the screen: a
// body whose centre projects inside the screen is in view, one behind the
// camera or well past a screen edge is not, and one whose centre is just
// past an edge is in view while its radius reaches in.
TEST_F(CameraTest, SphereInViewAgreesWithTheScreen) {
    const float w = float(gGfx->GetDisplayWidth()), h = float(gGfx->GetDisplayHeight());
    const Camera c = TurnedCamera(30, 0);
    Vector3 nearPoint, direction;
    struct Case {
        Vector2 screen;
        float distance, radius;
        bool inView;
    } cases[] = {
        {Vector2(w / 2, h / 2), 300, 20, true},
        {Vector2(5, 5), 300, 1, true},
        {Vector2(w / 2, h / 2), -300, 20, false},  // behind
        {Vector2(w / 2, h / 2), 4000, 20, false},  // past the far plane
    };
    for (const Case &k : cases) {
        ASSERT_TRUE(c.Unproject(k.screen, nearPoint, direction));
        EXPECT_EQ(c.SphereInView(c.Position() + direction * k.distance, k.radius), k.inView)
            << k.screen.x << ", " << k.screen.y << " at " << k.distance;
    }
    // Beside the view: 300 ahead and far to the right, then near enough
    // to the edge that the radius reaches in.
    const Vector3 ahead = c.Position() + c.Fwd() * 300.0f;
    EXPECT_FALSE(c.SphereInView(ahead + c.Right() * 600.0f, 20.0f));
    Vector2 screen;
    ASSERT_TRUE(c.Unproject(Vector2(w + 4, h / 2), nearPoint, direction));
    const Vector3 pastEdge = c.Position() + direction * 300.0f;
    ASSERT_TRUE(c.Project(pastEdge, screen));
    EXPECT_GT(screen.x, w);
    EXPECT_FALSE(c.SphereInView(pastEdge, 0.5f));
    EXPECT_TRUE(c.SphereInView(pastEdge, 20.0f));
}

// The view the camera keeps for many questions answers as a fresh one
// does after each change of the camera, its lens or the display.
TEST_F(CameraTest, TheKeptViewFollowsTheCameraItsLensAndTheDisplay) {
    Camera c = TurnedCamera(30, 0);
    const Vector3 point = c.Position() + c.Fwd() * 200.0f + c.Right() * 40.0f + c.Up() * 25.0f;
    const std::function<void(Camera &)> changes[] = {
        [](Camera &) {},
        [](Camera &cam) { cam.Translate(Vector3(15, 0, -10)); },
        [](Camera &cam) { cam.SetPosOffset(Vector3(0, 6, 0)); },
        [](Camera &cam) { cam.SetFwdOffset(Vector3(0.2f, 0, 0)); },
        [](Camera &cam) { cam.SetUpOffset(Vector3(0.1f, 0, 0)); },
        [](Camera &cam) { cam.SetFovDeg(16.0f); },
        [](Camera &cam) { cam.SetAspect(1.0f); },
        [](Camera &) { gGfx->SetDisplayRotation(0); },
    };
    int step = 0;
    for (const auto &change : changes) {
        c.View();  // kept from before the change
        change(c);
        Vector2 kept, fresh;
        const bool keptOnScreen = c.View().Project(point, kept);
        ASSERT_EQ(keptOnScreen, c.Project(point, fresh)) << "change " << step;
        if (keptOnScreen) {
            EXPECT_FLOAT_EQ(kept.x, fresh.x) << "change " << step;
            EXPECT_FLOAT_EQ(kept.y, fresh.y) << "change " << step;
        }
        EXPECT_EQ(c.View().SphereInView(point, 0.0f), c.SphereInView(point, 0.0f)) << "change " << step;
        ++step;
    }
}

namespace {

// Its screen projection, as the kept view's frustum is cut from.
struct OpenCamera : Camera {
    using Camera::ScreenProjection;
};

}  // namespace

// The kept view answers to the last bit as the camera's own projection and
// the frustum of its matrices, for points all round the eye, near and far,
// on the view's edges and off them, and spheres of every size.
TEST_F(CameraTest, TheKeptViewAnswersExactlyAsTheCameraAndItsFrustum) {
    int asked = 0, onScreen = 0, inView = 0;
    for (const float yaw : {0.0f, 30.0f, 137.5f, -91.0f})
        for (const float elevation : {0.0f, 20.0f, -45.0f}) {
            OpenCamera c;
            static_cast<Camera &>(c) = TurnedCamera(yaw, elevation);
            c.SetPosOffset(Vector3(0.25f, 3.0f, -1.5f));
            Matrix view;
            c.CalculateViewMatrix(view);
            const Frustum frustum(c.ScreenProjection() * view);
            const Camera::ScreenView &kept = c.View();
            for (int i = -40; i <= 40; ++i)
                for (int j = -20; j <= 20; ++j)
                    for (const float distance : {0.5f, 1.0f, 37.0f, 900.0f, 2047.9f, 2048.0f, 2100.0f, -60.0f}) {
                        const Vector3 point = c.Position() + c.Fwd() * distance + c.Right() * (float(i) * distance / 23.0f) +
                                              c.Up() * (float(j) * distance / 31.0f);
                        Vector2 fresh(-7.0f, -7.0f), asKept(-7.0f, -7.0f);
                        const bool freshOn = c.Project(point, fresh), keptOn = kept.Project(point, asKept);
                        ++asked;
                        onScreen += keptOn;
                        ASSERT_EQ(keptOn, freshOn) << yaw << " " << elevation << " " << i << " " << j << " " << distance;
                        ASSERT_EQ(std::memcmp(&fresh, &asKept, sizeof fresh), 0) << i << " " << j << " " << distance;
                        for (const float radius : {0.0f, 0.5f, 20.0f, 300.0f}) {
                            const bool in = frustum.SphereInFrustum(point, radius);
                            inView += in;
                            ASSERT_EQ(kept.SphereInView(point, radius), in) << i << " " << j << " " << distance;
                        }
                    }
        }
    // Both answers of each kind were met many times.
    EXPECT_GT(onScreen, asked / 10);
    EXPECT_LT(onScreen, asked - asked / 10);
    EXPECT_GT(inView, asked / 10);
}
