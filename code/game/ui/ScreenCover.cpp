#include "code/game/ui/ScreenCover.h"

#include <boost/shared_ptr.hpp>

#include <typeinfo>

#include "Engine/Material.h"
#include "Engine/UIElement.h"
#include "System/SystemModuleGfx.h"

namespace {

// Whether the first quad a widget tree draws is a plain, unblended one over
// the whole display (the front end's backdrop): then nothing drawn before
// the tree shows. Walks as UIElement::Draw does; any other kind of widget
// on the way draws in its own manner and answers no.
bool FirstQuadCoversScreen(const UIElement &element, float x, float y, bool &decided) {
    if (!element.visible || element.indexCount == 0 || element.vertexBuffer == 0 || element.indexBuffer == 0)
        return false;
    decided = true;
    if (typeid(element) != typeid(UIElement)) return false;
    x += element.x + element.jiggleOffset.x;
    y += element.y + element.jiggleOffset.y;
    if (element.material) {
        const float width = gGfx ? float(gGfx->GetDisplayWidth()) : 480.0f;
        const float height = gGfx ? float(gGfx->GetDisplayHeight()) : 320.0f;
        return !element.material->blended && x <= 0.0f && y <= 0.0f && x + element.w >= width &&
               y + element.h >= height;
    }
    decided = false;
    for (const auto &child : element.children) {
        if (!child) continue;
        const bool covers = FirstQuadCoversScreen(*child, x, y, decided);
        if (decided) return covers;
    }
    return false;
}

}  // namespace

bool CoversScreen(const boost::weak_ptr<UIElement> &ref) {
    boost::shared_ptr<UIElement> root = ref.lock();
    bool decided = false;
    return root && FirstQuadCoversScreen(*root, 0.0f, 0.0f, decided);
}

void DrawIfAlive(const boost::weak_ptr<UIElement> &ref, bool withDebug) {
    if (boost::shared_ptr<UIElement> element = ref.lock()) {
        element->Draw();
        if (withDebug) element->DrawDebug();
    }
}

bool Moves(const boost::weak_ptr<UIElement> &ref) {
    boost::shared_ptr<UIElement> element = ref.lock();
    return element && element->IsMoving();
}
