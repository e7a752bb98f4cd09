#pragma once
#include "Engine/UITextBox.h"

// Widget kind: the centre print. A centred one-line text box that "Print"
// shows at the alpha fade (or the print's own "fade"), which then falls by
// 1/30 per tick until the box hides itself.
class UICenterPrint : public UITextBox {
public:
    UICenterPrint(Properties &props, WidgetHost *host);
    ~UICenterPrint() override {}

    void Tick() override;
    bool IsMoving() const override { return visible && color[3] > 0.0f; }
    void MSG_Print(Properties &props);

    float fade = 3.0f;
};
