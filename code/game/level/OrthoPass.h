#pragma once

// The 2-D pass: screen points of the landscape display, y downward, turned
// by the display rotation; no culling, depth or fog. End restores the 3-D
// state the world passes expect.
void OrthoBegin();
void OrthoEnd();

// The state every frame starts from and each pass may count on: back faces
// culled, depth tested (nearer or equal passing) and written, no blending,
// alpha test, scissor, stencil, lighting or fog.
void SetDefaultRenderState();
