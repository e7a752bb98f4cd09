#pragma once

struct Vector3;
struct Vector4;

// The engine's debug-drawing switch: off at start. While it is on, the game
// also draws objects without a material and their debug shapes.
void EnableDrawDebug();
void DisableDrawDebug();
void ToggleDrawDebug();
bool IsDrawDebugEnabled();

// Debug shapes; they draw nothing in this build.
void DrawDebugLine(const Vector3 &from, const Vector3 &to, const Vector4 &colour);
void DrawDebugSphere(const Vector3 &centre, const Vector3 &radii, const Vector3 &colour);
