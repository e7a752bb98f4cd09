#pragma once
#include "Engine/UIElement.h"

// Widget kind: the window frame. A nine-slice grid from one small texture:
// corners keep borderSize points whatever the scale, edges and centre stretch.
class UIWindow : public UIElement {
public:
    static constexpr int kIndexCount = 54;

    explicit UIWindow(Properties &props);
    ~UIWindow() override {}

    void Initialize(Properties &props) override;
    // The frame's 16 vertices and 54 indices for a size and border.
    static void FrameGeometry(float w, float h, float border, VertexPosTex *vertices, uint16_t *indices);

    float borderSize = 8.0f;
};
