// The player's touches: pickups under the finger, the HUD's widgets, the
// weapon's own widget.
#include <boost/format.hpp>
#include <initializer_list>
#include <string>

#include "Engine/Application.h"
#include "Engine/GameInterface.h"
#include "Engine/UIElement.h"
#include "Engine/UIFunctions.h"
#include "System/SystemModulePlatform.h"
#include "System/SystemModuleSound.h"
#include "Util/Log.h"
#include "Util/WholeNumber.h"
#include "code/game/hooks/GameStateHooks.h"
#include "code/game/hooks/ProgressHooks.h"
#include "code/game/hooks/ShotHooks.h"
#include "code/game/player/PickupItem.h"
#include "code/game/player/Player.h"
#include "code/game/player/Weapon.h"

namespace {

// Formats text with the arguments as values: a whole amount prints without
// decimals, a fractional one with them. Empty when the text does not take
// exactly these arguments.
template <class... Args>
bool FormatText(const std::string &text, std::string &out, const Args &...args) {
    try {
        boost::format format(text);
        (void)std::initializer_list<int>{((void)(format % args), 0)...};
        out = format.str();
        return true;
    } catch (const boost::io::format_error &) {
        return false;
    }
}

// The localised text of key with the amount in it; the fallback when the
// localisation cannot take the amount (a key the table lacks comes back as
// itself, with no place for it).
std::string PickupText(const char *key, float amount, const char *fallback, const std::string &what) {
    std::string text;
    if (FormatText(GetLocalizedStringForKey(key), text, amount)) return text;
    Log(kLogPrint, "WARNING: localized key \"%s\" not defined\n", key);
    if (what.empty())
        FormatText(fallback, text, amount);
    else
        FormatText(fallback, text, amount, what);
    return text;
}

void PrintToWidget(const char *widget, const std::string &text) {
    Properties payload;
    payload.Set("text", text);
    boost::weak_ptr<UIElement> element;
    if (gApplication && gApplication->GetResource(widget, element)) SetElementRecvMessage(element, "Print", payload);
}

}  // namespace

bool Player::ShouldTestInput() const {
    if (dead || !inputEnabled) return false;
    const GameStateHooks *hooks = CurrentGameStateHooks();
    if (hooks && (hooks->IsLetterBoxed() || hooks->IsPaused())) return false;
    return true;
}

void Player::TestInput(const std::vector<ClickData> &clicks) {
    if (!ShouldTestInput()) return;
    UIClickData points(clicks);
    DoClickTest(points);
}

namespace {

// A shown widget that answers touches, in the subtree of element, lies
// under the point. A dimmed button still takes its touch (it answers with
// its refusal).
bool ButtonUnder(const UIElement &element, const Vector2 &point) {
    if (!element.visible || element.state == UIElement::kStateFading) return false;
    if ((!element.event.empty() || !element.pressEvent.empty()) && element.PointInBounds(point)) return true;
    for (const boost::shared_ptr<UIElement> &child : element.children)
        if (child && ButtonUnder(*child, point)) return true;
    return false;
}

}  // namespace

namespace {

void CancelPresses(UIElement &element) {
    // A copy: a release's listeners may change the tree.
    const std::vector<boost::shared_ptr<UIElement>> children(element.children);
    for (const boost::shared_ptr<UIElement> &child : children)
        if (child) CancelPresses(*child);
    element.CancelPress();
}

}  // namespace

void Player::CancelHudPresses() {
    if (boost::shared_ptr<UIElement> root = widgets[kWidgetRoot].lock()) CancelPresses(*root);
    if (currentWeapon && currentWeapon->interfaceWidget) CancelPresses(*currentWeapon->interfaceWidget);
}

bool Player::IsOnHudButton(const Vector2 &point) const {
    if (boost::shared_ptr<UIElement> root = widgets[kWidgetRoot].lock())
        if (ButtonUnder(*root, point)) return true;
    return currentWeapon && currentWeapon->interfaceWidget && ButtonUnder(*currentWeapon->interfaceWidget, point);
}

bool Player::TakeHudTouch() {
    const bool was = hudTouch;
    hudTouch = false;
    return was;
}

void Player::DoClickTest(UIClickData &points) {
    // A finger on a button presses it, whatever lies in the world behind.
    for (UIClickDataElement &point : points.elements) {
        if (point.phase != kTouchPhaseBegan) continue;
        if (IsOnHudButton(point.pos))
            hudTouch = true;
        else if (HitTestPickups(point.pos.x, point.pos.y))
            point.handled = true;
    }
    if (boost::shared_ptr<UIElement> root = widgets[kWidgetRoot].lock()) root->HitTest(points);
    if (currentWeapon) currentWeapon->HitTestUI(points);
}

void Player::CacheCrosshairTrace() {
    crosshairTrace = GameObjectManager::GetFirstObjectTouchingLineInfo();
    if (!currentWeapon) return;
    if (ShotHooks *hooks = CurrentShotHooks())
        hooks->DoTraceLineFromScreenPoint(currentWeapon->GetCrosshairPos(), crosshairTrace);
}

void Player::FlashForPickup() {
    flashFader.red = 0.0f;
    flashFader.green = 0.0f;
    flashFader.blue = 0.5f;
    flashFader.StartFadeIn(0.2f);
}

bool Player::HitTestPickups(float x, float y) {
    ShotHooks *hooks = CurrentShotHooks();
    // Behind the results of a level that has ended nothing is taken.
    if (!hooks || !Game() || Game()->IsLevelOver()) return false;
    GameObjectManager::GetFirstObjectTouchingLineInfo trace;
    if (!hooks->DoTraceLineFromScreenPoint(Vector2(x, y), trace) || !trace.object) return false;
    // Only the first object on the line counts.
    boost::shared_ptr<GameObject> pickup = trace.object;
    if (pickup->className != "PickupItem") return false;

    ProgressHooks *progress = CurrentProgressHooks();
    TakePickup(*pickup, progress);
    Game()->GetObjectManager().Release(pickup);
    return true;
}

void Player::TakePickup(GameObject &pickup, ProgressHooks *progress) {
    std::string type;
    if (pickup.properties.Get<std::string>("type", type)) {
        bool secret = false;
        pickup.properties.Get<bool>("IsSecret", secret);
        if (progress && PickupItem::Counted(pickup))
            progress->CountPickupTaken(pickup.name.empty() ? 0 : Hash(pickup.name), secret);
        if (secret) PrintToWidget("CheckpointMessage", "PICKUP_SECRET");
        if (type == "health") {
            FlashForPickup();
            if (gSound) gSound->PlaySound("Player/Pickup/Health");
            float amount = 25.0f;
            pickup.properties.Get<float>("amount", amount);
            const int whole = TruncateToInt(amount);
            const long long sum = (long long)health + whole;
            health = int(sum > 100 ? 100 : sum < 0 ? 0 : sum);
            UpdateHealthUI();
            PrintToWidget("PlayerMessages", PickupText("PICKUP_HEALTH", amount, "You picked up %d health", ""));
        } else {
            const AmmoType kind = AmmoTypeFromName(type);
            FlashForPickup();
            if (gSound) gSound->PlaySound("Player/Pickup/Ammo");
            float amount = kind == Shells ? 30.0f : 100.0f;
            pickup.properties.Get<float>("amount", amount);
            const unsigned int count = TruncateToCount(amount);
            AddAmmo(kind, count);
            const char *key = kind == Shells ? "PICKUP_SHELLS" : kind == Bullets ? "PICKUP_BULLETS" : "PICKUP_CELLS";
            PrintToWidget("PlayerMessages", PickupText(key, amount, "You picked up %d %s", type));
            if (currentWeapon) currentWeapon->UpdateWeaponUI();
        }
    }
}
