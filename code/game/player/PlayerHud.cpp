// The player's HUD: health and ammunition, dimmed buttons, the flash, the
// checkpoint notice and the boss meter.
#include <cstdio>
#include <string>

#include "Engine/Application.h"
#include "Engine/GameInterface.h"
#include "Engine/UIElement.h"
#include "Engine/UIFunctions.h"
#include "Math/Vector4.h"
#include "Util/Log.h"
#include "code/game/hooks/GameStateHooks.h"
#include "code/game/player/Player.h"
#include "code/game/player/Weapon.h"

namespace {

const Vector4 kTeal(0.0f, 0.55f, 0.55f, 1.0f);
const Vector4 kYellow(1.0f, 1.0f, 0.0f, 1.0f);
const Vector4 kRed(1.0f, 0.0f, 0.0f, 1.0f);

void SetText(const boost::weak_ptr<UIElement> &element, const std::string &text) {
    Properties payload;
    payload.Set("text", text);
    SetElementRecvMessage(element, "SetText", payload);
}

// The panel and its whole subtree.
void SetPanelColor(UIElement &panel, const Vector4 &c) { panel.SetColor(c.x, c.y, c.z, c.w, true); }

}  // namespace

void Player::UpdateHealthUI() {
    char text[16];
    // A script may set the health below nothing; the HUD shows the floor.
    snprintf(text, sizeof text, "%3d", health > 0 ? health : 0);
    SetText(widgets[kWidgetHealthText], text);
    if (boost::shared_ptr<UIElement> panel = widgets[kWidgetHealth].lock())
        SetPanelColor(*panel, health > 75 ? kTeal : health < 26 ? kRed : kYellow);
}

void Player::UpdateWeaponUI() {
    SetElementVisible(widgets[kWidgetReload], currentWeapon != nullptr);
    if (!currentWeapon) {
        SetElementVisible(widgets[kWidgetAmmo], false);
        return;
    }
    // Lit whenever the press would change weapon: another weapon can fire,
    // whatever the one in hand holds. Ammunition taken for another weapon
    // changes this without touching the one in hand, so it is asked each time.
    currentWeapon->SetSwitchWeaponButtonDim(!CanChangeToAnotherWeapon());
    if (!currentWeapon->ammoDisplayDirty) return;
    currentWeapon->ammoDisplayDirty = false;
    SetElementVisible(widgets[kWidgetAmmo], true);

    std::string text;
    bool infinite = true;
    char buffer[64];
    if (currentWeapon->magazineSize == 0) {
    } else if (currentWeapon->infiniteAmmo) {
        snprintf(buffer, sizeof buffer, "%d /      ", currentWeapon->GetDisplayMagazineCount());
        text = buffer;
    } else {
        snprintf(buffer, sizeof buffer, "%d / %u", currentWeapon->GetDisplayMagazineCount(),
                 GetAmmoCountForType(currentWeapon->ammoType));
        text = buffer;
        infinite = false;
    }
    SetElementVisible(widgets[kWidgetAmmoInfinite], infinite);
    SetText(widgets[kWidgetAmmoText], text);
    if (boost::shared_ptr<UIElement> panel = widgets[kWidgetAmmo].lock()) {
        const bool cannotFire =
            currentWeapon->magazineCount < currentWeapon->ammoPerShot && currentWeapon->magazineSize != 0;
        SetPanelColor(*panel, cannotFire ? kRed : kTeal);
    }
}

void Player::DimFireButton(bool dim) {
    SetElementDim(widgets[kWidgetFire1], dim);
    SetElementDim(widgets[kWidgetFire2], dim);
}

void Player::DimEvadeButton(bool dim) {
    SetElementDim(widgets[kWidgetEvade1], dim);
    SetElementDim(widgets[kWidgetEvade2], dim);
}

// The flash shows over a paused game too; the HUD does not.
void Player::OnDrawUIElements(Properties &) { flashFader.Draw(); }

void Player::DrawHud() {
    GameStateHooks *hooks = CurrentGameStateHooks();
    if (hooks && hooks->IsPaused()) return;
    if (boost::shared_ptr<UIElement> root = widgets[kWidgetRoot].lock()) {
        root->Draw();
        root->DrawDebug();
    }
}

void Player::MSG_ShowCheckpointMessage(Properties &) {
    Properties payload;
    payload.Set("text", "CHECKPOINT_REACHED");
    SetElementRecvMessage(widgets[kWidgetCheckpoint], "Print", payload);
}

void Player::MSG_AddObjectToBossMeter(Properties &payload) {
    std::string objectName;
    payload.GetRequired<std::string>("name", objectName);
    if (objectName.empty() || !Game()) return;
    boost::shared_ptr<GameObject> object = Game()->GetObjectManager().Get(objectName);
    if (!object || !object->HasHealth() || object->GetHealth() <= 0) return;
    // Each object has one place on the meter, however often it is sent; the
    // meter looks at every one each tick.
    for (const boost::weak_ptr<GameObject> &held : bossMeterObjects)
        if (held.lock() == object) return;
    bossMeterTotalHealth += object->GetHealth();
    bossMeterObjects.push_back(object);
    SetElementVisible(widgets[kWidgetBossMeter], true);
    TickBossMeter();
}

void Player::TickBossMeter() {
    if (bossMeterObjects.empty()) return;
    long long sum = 0;
    for (auto it = bossMeterObjects.begin(); it != bossMeterObjects.end();) {
        boost::shared_ptr<GameObject> object = it->lock();
        // Released objects leave; dead ones that still exist keep their place.
        if (!object || !object->manager) {
            it = bossMeterObjects.erase(it);
            continue;
        }
        const int objectHealth = object->GetHealth();
        if (objectHealth > 0) sum += objectHealth;
        ++it;
    }
    // A fallen boss still lying there keeps its place with nothing left:
    // the meter goes only once every one on it is gone.
    if (bossMeterObjects.empty()) {
        bossMeterTotalHealth = 0;
        bossMeterShownHealth = 0;
        SetElementVisible(widgets[kWidgetBossMeter], false);
        return;
    }
    if (sum == bossMeterShownHealth) return;
    bossMeterShownHealth = sum;
    if (bossMeterTotalHealth < 1) return;
    Properties fill;
    fill.Set("FillPercentage", float(double(sum) / double(bossMeterTotalHealth)));
    SetElementRecvMessage(widgets[kWidgetBossMeterFill], "UpdateFillPercentage", fill);
}
