/*
 * Slides a quad and its children in from a screen edge and out again: Tick moves fraction between
 * 0 (out) and 1 (in), and Draw turns it into an offset. The messages set the direction and restart
 * the slide, and Tick and Draw do nothing while the pane is not visible. Game events arrive
 * through the base class and system events through mSystemEvents, because their payload types
 * differ.
 */
#include "code/game/ui/CharacterPane.h"

#include <GLES/gl.h>

#include <cmath>
#include <string>

#include "Engine/FactoryCreators.h"
#include "Engine/GameInterface.h"
#include "Engine/ResourceManager.h"
#include "Math/MathDefs.h"

UICharacterPane::UICharacterPane(Properties &props) : UIElement(props) {
    // The layout's "visible" does not count: a pane shows only when moved in.
    visible = false;
    props.Get("speed", rate);
    std::string side;
    props.Get("alignment", side);
    // The coordinate along the slide is zeroed because Draw supplies it; the other one keeps the
    // layout's value.
    if (side == "top") {
        alignment = kAlignTop;
        y = 0.0f;
    } else if (side == "bottom") {
        alignment = kAlignBottom;
        y = 0.0f;
    } else if (side == "left") {
        alignment = kAlignLeft;
        x = 0.0f;
    } else if (side == "right") {
        alignment = kAlignRight;
        x = 0.0f;
    }
    if (gGame) Subscribe(gGame, "EnterLevel", fastdelegate::MakeDelegate(this, &UICharacterPane::OnEnterLevel));
    if (gSystemEvents)
        mSystemEvents.Subscribe(gSystemEvents, "SkipCinematic",
                                fastdelegate::MakeDelegate(this, &UICharacterPane::OnSkipCinematic));
    HandleMessage("MoveIn", fastdelegate::MakeDelegate(this, &UICharacterPane::MSG_MoveIn));
    HandleMessage("MoveOut", fastdelegate::MakeDelegate(this, &UICharacterPane::MSG_MoveOut));
}

UICharacterPane::~UICharacterPane() {
    mSystemEvents.UnSubscribeAllEvents();
    UnSubscribeAllEvents();
}

void UICharacterPane::Tick() {
    if (!visible) return;
    // At the default rate of 1/15 a full slide takes about fifteen ticks.
    fraction += rate * direction;
    if (fraction < 0.0f) {
        fraction = 0.0f;
        // A pane sliding out is hidden once fraction has passed 0, so its last steps are still
        // drawn.
        if (direction == -1.0f) visible = false;
    } else if (fraction > 1.0f) {
        fraction = 1.0f;
    }
}

void UICharacterPane::Draw() {
    if (!visible || indexCount == 0 || vertexBuffer == 0 || indexBuffer == 0) return;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // The sine eases the slide out of its start.
    const float s = std::sin(fraction * 90.0f * TOLVANE_M_DEG2RAD);
    float dx = 0.0f, dy = 0.0f;
    // As fraction runs from 0 to 1 so does s: for a bottom pane with h at 100, dy goes from 320 to
    // 220 and is already about 249 when fraction is 0.5.
    switch (alignment) {
        case kAlignTop: dy = s * h - h; break;
        case kAlignBottom: dy = float(screenHeight) - s * h; break;
        case kAlignLeft: dx = s * w - w; break;
        case kAlignRight: dx = float(screenWidth) - s * w; break;
        default: break;
    }
    glTranslatef(x + dx, y + dy, 0.0f);
    DrawQuad();
    DrawChildren();
    glPopMatrix();
}

void UICharacterPane::MSG_MoveIn(Properties &) {
    visible = true;
    fraction = 0.0f;
    direction = 1.0f;
}

void UICharacterPane::MSG_MoveOut(Properties &) {
    if (!visible) return;
    // Starts from fully in, so a pane still sliding in jumps to its end position first. A
    // cinematic skip instead reverses from wherever the pane is.
    fraction = 1.0f;
    direction = -1.0f;
}

void UICharacterPane::OnEnterLevel(Properties &) { visible = false; }

void UICharacterPane::OnSkipCinematic(SystemEventData &) {
    if (gGame && gGame->CanSkipCinematic() && visible) direction = -1.0f;
}

void RegisterGameWidgets(ResourceManager &resources) {
    resources.widgets.factory.Register("UICharacterPane", &NewUIElement<UICharacterPane>);
}
