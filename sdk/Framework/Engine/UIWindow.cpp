/*
 * Builds a window's nine-slice mesh from its size and border when the widget is initialised, and
 * hands it to the base element's buffers.
 */
#include "Engine/UIWindow.h"

#include "Engine/VertexFormats.h"

UIWindow::UIWindow(Properties &props) : UIElement(props) { props.Get<float>("bordersize", borderSize); }

// Each corner block owns four vertices: 0 to 3 at (0, 0), then (w, 0), (w, h) and (0, h). With w =
// 100 and b = 8 the columns lie at 0, 8, 92 and 100. The lower blocks run v from 0.25 back to 0,
// mirroring the strip the upper ones use. Edges and centre reuse the corners' vertices.
void UIWindow::FrameGeometry(float w, float h, float b, VertexPosTex *v, uint16_t *indices) {
    const float xs[16] = {0, 0, b, b, w - b, w - b, w, w, w - b, w - b, w, w, 0, 0, b, b};
    const float ys[16] = {0, b, 0, b, 0, b, 0, b, h - b, h, h - b, h, h - b, h, h - b, h};
    const float us[16] = {0, 0, 0.25f, 0.25f, 0.75f, 0.75f, 1, 1, 0.75f, 0.75f, 1, 1, 0, 0, 0.25f, 0.25f};
    const float vs[16] = {0, 0.25f, 0, 0.25f, 0, 0.25f, 0, 0.25f, 0.25f, 0, 0.25f, 0, 0.25f, 0, 0.25f, 0};
    for (int i = 0; i < 16; ++i) v[i] = VertexPosTex(xs[i], ys[i], 0.0f, us[i], vs[i]);
    static const uint16_t kIndices[kIndexCount] = {
        0, 1, 2, 2, 1, 3,       // corner at (0, 0)
        2, 3, 4, 4, 3, 5,       // edge along y = 0
        4, 5, 6, 6, 5, 7,       // corner at (w, 0)
        5, 8, 7, 7, 8, 10,      // edge along x = w
        8, 9, 10, 10, 9, 11,    // corner at (w, h)
        14, 15, 8, 8, 15, 9,    // edge along y = h
        12, 13, 14, 14, 13, 15, // corner at (0, h)
        1, 3, 12, 3, 12, 14,    // edge along x = 0
        3, 5, 14, 5, 14, 8,     // centre
    };
    for (int i = 0; i < kIndexCount; ++i) indices[i] = kIndices[i];
}

void UIWindow::Initialize(Properties &props) {
    VertexPosTex vertices[16];
    uint16_t indices[kIndexCount];
    FrameGeometry(w, h, borderSize, vertices, indices);
    MakeVtxIdxBuffers(vertices, 16, indices, kIndexCount);
}
