#include "code/game/ui/LetterBox.h"

#include <GLES/gl.h>

#include <boost/shared_ptr.hpp>

#include "Engine/Application.h"
#include "Engine/InputEvent.h"
#include "Engine/UIActionCinematic.h"
#include "Engine/UIElement.h"
#include "Engine/UIFunctions.h"
#include "System/SystemModuleGfx.h"
#include "code/game/hooks/GameHooks.h"
#include "code/game/hooks/GameStateHooks.h"

namespace {

const float kDimAlpha = 0.7f;
const float kBarHeight = 48.0f;
// The landscape screen's height: the bottom bar sits against it whatever the display.
const float kScreenHeight = 320.0f;

float DisplayWidth() { return gGfx ? float(gGfx->GetDisplayWidth()) : 480.0f; }

boost::weak_ptr<UIElement> FindWidget(const char *name) {
    boost::weak_ptr<UIElement> found;
    if (gApplication) gApplication->GetResource(name, found);
    return found;
}

void DrawIfAlive(const boost::weak_ptr<UIElement> &ref) {
    if (boost::shared_ptr<UIElement> widget = ref.lock()) widget->Draw();
}

}  // namespace

LetterBox::LetterBox() : bar(DisplayWidth(), kBarHeight), barHeight(kBarHeight) {}

LetterBox::~LetterBox() {}

void LetterBox::Initialize() {
    skipButton = FindWidget("button_skip_01");
    tapPrompt = FindWidget("TextTapP");
    dialogue = FindWidget("DialogueRoot");
    playMessages = FindWidget("PlayerMessages");
    dimLayer.red = dimLayer.green = dimLayer.blue = 0.0f;
}

void LetterBox::Shutdown() {
    skipButton.reset();
    dialogue.reset();
    playMessages.reset();
}

void LetterBox::Enable(bool on) {
    if (!enabled && on) {
        ticksEnabled = 0;
        SetElementVisible(skipButton, true);
        SetElementVisible(tapPrompt, true);
        SetElementVisible(playMessages, false);
    } else if (enabled && !on) {
        SetElementVisible(skipButton, false);
        SetElementVisible(tapPrompt, false);
    }
    enabled = on;
}

void LetterBox::StartMoveIn(float moveRate, bool dim, bool showControls) {
    Enable(true);
    if (!showControls) {
        SetElementVisible(skipButton, false);
        SetElementVisible(tapPrompt, false);
    }
    dimLayer.active = dim;
    fraction = 0.0f;
    direction = 1.0f;
    rate = moveRate;
}

void LetterBox::StartMoveOut(float moveRate) {
    Enable(true);
    // The caption they stood for is over: nothing is left to skip or tap
    // for, and a prompt must not linger under the bars as they go.
    SetElementVisible(skipButton, false);
    SetElementVisible(tapPrompt, false);
    fraction = 1.0f;
    direction = -1.0f;
    rate = moveRate;
}

void LetterBox::CaptionEnding() { SetElementVisible(tapPrompt, false); }

void LetterBox::Tick() {
    if (!enabled) return;
    ++ticksEnabled;
    fraction += rate * direction;
    if (fraction < 0.0f) {
        fraction = 0.0f;
        if (direction == -1.0f) Enable(false);
    }
    if (fraction > 1.0f) fraction = 1.0f;
    if (dimLayer.active) dimLayer.alpha = kDimAlpha * fraction;
}

void LetterBox::Draw() {
    if (!enabled) return;
    dimLayer.Draw();
    CinematicBar::BeginFlat(0, 0, 0, 1);
    DrawBar1();
    DrawBar2();
    CinematicBar::EndFlat();
}

void LetterBox::DrawBar1() {
    glPushMatrix();
    glTranslatef(0.0f, barHeight * fraction - barHeight, 0.0f);
    bar.DrawTriangles();
    glPopMatrix();
}

void LetterBox::DrawBar2() {
    glPushMatrix();
    glTranslatef(0.0f, kScreenHeight - barHeight * fraction, 0.0f);
    bar.DrawTriangles();
    glPopMatrix();
}

void LetterBox::DrawAfterDialog() {
    if (!enabled) return;
    DrawIfAlive(skipButton);
    DrawIfAlive(tapPrompt);
}

namespace {

// The caption shown under the element, ended as a tap on it would.
bool FinishShownCaption(UIElement &element) {
    if (!element.visible) return false;
    if (UIActionCinematic *caption = dynamic_cast<UIActionCinematic *>(&element)) {
        if (!caption->started) return false;
        caption->Finish();
        return true;
    }
    // Copied: finishing may change the list.
    const std::vector<boost::shared_ptr<UIElement> > list(element.children);
    for (const auto &child : list)
        if (child && FinishShownCaption(*child)) return true;
    return false;
}

}  // namespace

bool LetterBox::TakesTouches() const {
    // Paused over a caption, a touch belongs to the pause window.
    const GameStateHooks *hooks = CurrentGameStateHooks();
    return enabled && !(hooks && hooks->IsPaused());
}

boost::shared_ptr<UIElement> LetterBox::TappedLayer() const {
    // What the tap prompt asks for does what it says: a tap on the picture
    // is a tap on the dialogue, where it ends a caption early. Not at once,
    // as with the skip: the click that started the scene must not end it.
    boost::shared_ptr<UIElement> prompt = tapPrompt.lock();
    if (!prompt || !prompt->visible || !SkipAllowed()) return nullptr;
    return dialogue.lock();
}

bool LetterBox::TapCaption() {
    if (!TakesTouches()) return false;
    boost::shared_ptr<UIElement> layer = TappedLayer();
    return layer && FinishShownCaption(*layer);
}

void LetterBox::HitTestControls(const std::vector<ClickData> &clicks) {
    if (!TakesTouches()) return;
    // One set of touches for both: a touch the skip button takes is no tap
    // on the caption as well.
    UIClickData points(clicks);
    boost::shared_ptr<UIElement> button = skipButton.lock();
    if (button && button->visible) button->HitTest(points);
    boost::shared_ptr<UIElement> layer = TappedLayer();
    if (!layer || points.AreAllElementsHandled()) return;
    layer->HitTest(points);
}
