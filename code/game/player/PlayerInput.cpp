// The player's touches: pickups under the finger, the HUD's widgets, the
// weapon's own widget.
#include <algorithm>
#include <cstdio>
#include <string>

#include "Engine/Application.h"
#include "Engine/UIElement.h"
#include "Engine/UIFunctions.h"
#include "System/SystemModulePlatform.h"
#include "System/SystemModuleSound.h"
#include "Util/Log.h"
#include "Util/WholeNumber.h"
#include "code/game/TolvaneGame.h"
#include "code/game/player/Player.h"
#include "code/game/player/Weapon.h"

namespace {

// The localised text of key with the amount in it; the fallback format when
// the text has no place for the amount (a key the table lacks).
std::string PickupText(const char *key, int amount, const char *fallback, const std::string &what) {
    const std::string localised = GetLocalizedStringForKey(key);
    // Used as a format only when its one conversion is the amount's.
    if (std::count(localised.begin(), localised.end(), '%') == 1 && localised.find("%d") != std::string::npos) {
        char text[256];
        snprintf(text, sizeof text, localised.c_str(), amount);
        return text;
    }
    Log(kLogPrint, "WARNING: localized key \"%s\" not defined\n", key);
    char text[256];
    snprintf(text, sizeof text, fallback, amount, what.c_str());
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
    TolvaneGame *game = dynamic_cast<TolvaneGame *>(gGame);
    if (game && (game->letterBox.IsEnabled() || game->paused)) return false;
    return true;
}

void Player::TestInput(const std::vector<ClickData> &clicks) {
    if (!ShouldTestInput()) return;
    UIClickData points(clicks);
    DoClickTest(points);
}

void Player::DoClickTest(UIClickData &points) {
    for (UIClickDataElement &point : points.elements)
        if (point.phase == kTouchPhaseBegan && HitTestPickups(point.pos.x, point.pos.y)) point.handled = true;
    if (boost::shared_ptr<UIElement> root = widgets[kWidgetRoot].lock()) root->HitTest(points);
    if (currentWeapon) currentWeapon->HitTestUI(points);
}

bool Player::HitTestPickups(float x, float y) {
    TolvaneGame *game = dynamic_cast<TolvaneGame *>(gGame);
    if (!game) return false;
    GameObjectManager::GetFirstObjectTouchingLineInfo trace;
    if (!game->DoTraceLineFromScreenPoint(Vector2(x, y), trace) || !trace.object) return false;
    // Only the first object on the line counts.
    boost::shared_ptr<GameObject> pickup = trace.object;
    if (pickup->className != "PickupItem") return false;

    std::string type;
    if (pickup->properties.Get<std::string>("type", type)) {
        bool secret = false;
        pickup->properties.Get<bool>("IsSecret", secret);
        if (secret) {
            ++game->stats.secretsTaken;
            PrintToWidget("CheckpointMessage", "PICKUP_SECRET");
        } else {
            ++game->stats.itemsTaken;
        }
        if (type == "health") {
            if (gSound) gSound->PlaySound("Player/Pickup/Health");
            float amount = 25.0f;
            pickup->properties.Get<float>("amount", amount);
            const int whole = TruncateToInt(amount);
            const long long sum = (long long)health + whole;
            health = int(sum > 100 ? 100 : sum < 0 ? 0 : sum);
            PrintToWidget("PlayerMessages", PickupText("PICKUP_HEALTH", whole, "You picked up %d health%s", ""));
        } else {
            const AmmoType kind = AmmoTypeFromName(type);
            if (gSound) gSound->PlaySound("Player/Pickup/Ammo");
            float amount = kind == Shells ? 30.0f : 100.0f;
            pickup->properties.Get<float>("amount", amount);
            const unsigned int count = TruncateToCount(amount);
            AddAmmo(kind, count);
            const char *key = kind == Shells ? "PICKUP_SHELLS" : kind == Bullets ? "PICKUP_BULLETS" : "PICKUP_CELLS";
            PrintToWidget("PlayerMessages", PickupText(key, int(count), "You picked up %d %s", type));
        }
    }
    game->objectManager.Release(pickup);
    return true;
}
