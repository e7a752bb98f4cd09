/*
 * Walks the drawing switch through enable, toggle and disable, checking its state after the steps,
 * then makes line and sphere calls while it is off.
 */
#include <gtest/gtest.h>

#include "Engine/DebugDraw.h"
#include "Math/Vector3.h"
#include "Math/Vector4.h"

TEST(DebugDraw, SwitchIsOffUntilTurnedOn) {
    EXPECT_FALSE(IsDrawDebugEnabled());
    EnableDrawDebug();
    EXPECT_TRUE(IsDrawDebugEnabled());
    ToggleDrawDebug();
    EXPECT_FALSE(IsDrawDebugEnabled());
    ToggleDrawDebug();
    DisableDrawDebug();
    EXPECT_FALSE(IsDrawDebugEnabled());
    DrawDebugLine(Vector3(), Vector3(1, 0, 0), Vector4());
    DrawDebugSphere(Vector3(), Vector3(1, 1, 1), Vector3(1, 0, 0));
}
