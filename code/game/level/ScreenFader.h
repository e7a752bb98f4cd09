#pragma once
#include "Engine/Mesh.h"
#include "Engine/MeshIndices.h"
#include "Engine/VertexFormats.h"

// An untextured rectangle from (0, 0) to (width, height) in the overlay
// pass's screen points (y down). Its vertices stay in client memory; owners
// draw it under translations of their own.
class CinematicBar {
public:
    CinematicBar(float width, float height);

    // Flat, blended drawing in one colour: blending on (source alpha), 2-D
    // texturing off on units 0 and 1 (unit 1 is left selected).
    static void BeginFlat(float r, float g, float b, float a);
    // Draws the rectangle in the current colour from the vertex and index lists.
    void DrawTriangles() const;
    // Undoes BeginFlat: blending off with the additive function, colour white.
    static void EndFlat();

    Mesh<VertexPos> mesh;
    MeshIndices indices;
};

// A display-sized bar that covers the screen in one colour at an opacity
// that follows a fraction moving rate x direction per tick. Fading out
// (direction +1) stops at full cover and holds; fading in (-1) ends by
// itself, inactive. Owners read and write the fields directly. Game thread only.
class ScreenFader : public CinematicBar {
public:
    // Measures the display as it is now (480 x 320 once turned to landscape).
    ScreenFader();

    // Covers the screen at once in the current colour.
    void SetFadeBlack();
    void StartFadeIn(float fadeRate);
    void StartFadeOut(float fadeRate);
    // Jumps a running fade to its end; the opacity follows at the next Tick.
    void ForceFinish();
    void Tick();
    void Draw() const;

    bool active = false;
    float fraction = 0.0f;
    float direction = 1.0f;
    float rate = 1.0f / 30.0f;
    float red = 0.0f, green = 0.0f, blue = 0.0f;
    // Only Tick writes it, so a Draw shows the opacity of the last tick.
    float alpha = 0.0f;
};
