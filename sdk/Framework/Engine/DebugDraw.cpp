/*
 * Keeps the debug-drawing switch in one file-local flag shared by four functions; the shape calls
 * neither read it nor draw.
 */
#include "Engine/DebugDraw.h"

namespace {
bool sDrawDebug = false;
}

void EnableDrawDebug() { sDrawDebug = true; }
void DisableDrawDebug() { sDrawDebug = false; }
void ToggleDrawDebug() { sDrawDebug = !sDrawDebug; }
bool IsDrawDebugEnabled() { return sDrawDebug; }

void DrawDebugLine(const Vector3 &, const Vector3 &, const Vector4 &) {}
void DrawDebugSphere(const Vector3 &, const Vector3 &, const Vector3 &) {}
