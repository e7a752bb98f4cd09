/*
 * Marks a dummy's position with a debug sphere, nothing more.
 */
#include "code/game/objects/Dummy.h"

#include "Engine/DebugDraw.h"

void Dummy::OnDrawDebug() { DrawDebugSphere(transform.position, Vector3(16.0f, 16.0f, 16.0f), Vector3(0.0f, 1.0f, 1.0f)); }
