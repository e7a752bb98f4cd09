// The player's answers to an attack: dodge and cover when offered, grabs
// broken by a shake, and the warning prompt that says which is open.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "Engine/GameInterface.h"
#include "Engine/UIElement.h"
#include "Engine/UIFunctions.h"
#include "System/SystemModuleSound.h"
#include "Util/Log.h"
#include "code/game/level/TolvaneCamera.h"
#include "code/game/objects/Blow.h"
#include "code/game/player/Player.h"

namespace {

const float kWarningFadeInSeconds = 0.1f;
// As quick as the fade in: the button dims at once when the offer ends, and
// the words (which go with the symbol) must not go on offering what the key
// no longer takes for longer than a glance.
const float kWarningFadeOutSeconds = 0.1f;
// Once the prompt has closed, the words' opacity is this many times the
// symbol's as it fades, up to a cap below full strength: at full strength
// they would still offer what the dimmed button and the key no longer take.
const float kWordsOutlast = 3.0f;
const float kClosedWords = 0.6f;
const float kGrabBreakDamage = 1.0f;

// The prompt's text by the shown warning: none, cover, uncover, dodge, shake.
const char *const kWarningKeys[] = {"", "WARNING_COVER", "WARNING_UNCOVER", "WARNING_DODGE", "WARNING_SHAKE"};
enum Warning { kWarningNone, kWarningCover, kWarningUncover, kWarningDodge, kWarningShake };

}  // namespace

void Player::MSG_HideDodge(Properties &) {
    if (dodgeOfferCount > 0) --dodgeOfferCount;
}

void Player::MSG_HideCover(Properties &) {
    if (coverOfferCount > 0) --coverOfferCount;
    // Whatever the count now, the view comes out and the weapons come back.
    if (TolvaneCamera *camera = GetCamera()) camera->StopCoverEffect();
    SetWeaponsEnabled(true, false);
}

void Player::OnEvade(SystemEventData &) {
    TolvaneCamera *camera = GetCamera();
    // Held by a grabber, the one way out is to break free.
    if (!camera || !constrictorName.empty()) return;
    // Cover wins over a dodge; a Nova stays usable behind it.
    if (coverOfferCount > 0) {
        if (camera->IsInCover()) {
            camera->StopCoverEffect();
            SetWeaponsEnabled(true, false);
        } else {
            camera->StartCoverEffect();
            SetWeaponsEnabled(false, true);
        }
        return;
    }
    // Exactly 1.0 means no dodge runs. A press answers the button as it was
    // last shown: its offer may have ended in the tick since it was made.
    if ((dodgeOfferCount > 0 || dodgeLit) && camera->GetDodgeEffectFrac() == 1.0f) {
        camera->StartDodgeEffect((rand() & 1) ? 1.0f : -1.0f);
        if (gSound) gSound->PlaySound("Player/Dodge");
    }
}

bool Player::IsTouchingSphere(const Vector3 &centre, float radius, Vector3 &) const {
    if (dead) return false;
    TolvaneCamera *camera = GetCamera();
    const float dodge = camera ? camera->GetDodgeEffectFrac() : 1.0f;
    if (camera && (camera->IsInCover() || (dodge > 0.05f && dodge < 0.95f))) return false;
    const bool touching = radius * radius > transform.position.DistanceSquaredFrom(centre);
    // Caught at the very start or end of a dodge: the dodge is over.
    if (touching && camera && dodge != 1.0f) camera->KillDodgeEffect();
    return touching;
}

void Player::MSG_Constricted(Properties &payload) {
    if (dead || (Game() && Game()->IsLevelOver())) return;
    std::string grabber;
    payload.GetRequired<std::string>("constrictor", grabber);
    Log(kLogPrint, "Player::MSG_Constricted: Message from '%s'\n", grabber.c_str());
    if (!constrictorName.empty()) {
        Log(kLogPrint, "Player::MSG_Constricted: Sorry, already constricted by '%s'\n", constrictorName.c_str());
        payload.Set("AlreadyConstricted", true);
        return;
    }
    if (grabber.empty()) return;
    Log(kLogPrint, "Player::MSG_Constricted: Constricted by '%s'!\n", grabber.c_str());
    constrictorName = grabber;
    if (TolvaneCamera *camera = GetCamera()) camera->StartConstrictedEffect();
    SetWeaponsEnabled(false, false);
    SetElementVisible(widgets[kWidgetShake], true);
    if (Game()) {
        EventHost<Properties>::EventPtr event;
        if (Game()->GetEvent("PlayerWasConstricted", event)) {
            Properties empty;
            event->Send(empty);
        }
    }
}

void Player::MSG_LetGo(Properties &payload) {
    std::string grabber;
    payload.GetRequired<std::string>("constrictor", grabber);
    if (dead || constrictorName.empty() || grabber != constrictorName) return;
    Log(kLogPrint, "Player::MSG_LetGo: '%s' lets go\n", constrictorName.c_str());
    FreeFromGrab();
}

void Player::FreeFromGrab() {
    if (TolvaneCamera *camera = GetCamera()) camera->StopConstrictedEffect();
    SetWeaponsEnabled(true, false);
    constrictorName.clear();
    SetElementVisible(widgets[kWidgetShake], false);
}

void Player::OnShake(const EV_Shake &) {
    if (dead || constrictorName.empty()) return;
    Log(kLogPrint, "Player::OnShake: Clearing constriction from '%s'\n", constrictorName.c_str());
    // The view and the guns are his again before the grabber is hit; he is
    // free of it once it has taken the blow.
    if (TolvaneCamera *camera = GetCamera()) camera->StopConstrictedEffect();
    if (gSound) gSound->PlaySound("Player/Constriction/Break");
    SetWeaponsEnabled(true, false);
    // A grabber that has gone is let go all the same.
    if (Game()) {
        if (boost::shared_ptr<GameObject> grabber = Game()->GetObjectManager().Get(constrictorName)) {
            Properties damage = TakeDamagePayload(Blow(kGrabBreakDamage));
            grabber->RecvMessage("TakeDamage", damage);
        }
    }
    constrictorName.clear();
    SetElementVisible(widgets[kWidgetShake], false);
}

void Player::TickWarningSymbol() {
    boost::shared_ptr<UIElement> symbol = widgets[kWidgetWarning].lock();
    if (!symbol && widgets[kWidgetWarningText].expired()) return;

    // A grab shuts every other answer until the player breaks free: its
    // prompt is the one shown, beside its key's notice.
    int wanted = kWarningNone;
    if (!constrictorName.empty()) {
        wanted = kWarningShake;
    } else if (coverOfferCount > 0) {
        TolvaneCamera *camera = GetCamera();
        wanted = camera && camera->IsInCover() ? kWarningUncover : kWarningCover;
    } else if (dodgeOfferCount > 0) {
        wanted = kWarningDodge;
    }

    if (symbol) {
        Properties fade;
        if (wanted != kWarningNone && !symbol->visible) {
            fade.Set("time", kWarningFadeInSeconds);
            symbol->RecvMessage("FadeIn", fade);
        } else if (wanted != kWarningNone && symbol->state == UIElement::kStateFading && symbol->fadeDirection < 0.0f) {
            // Offered again while it fades: it comes back from where it is
            // rather than fade away over an open prompt.
            const float level = symbol->fadeLevel;
            fade.Set("time", kWarningFadeInSeconds);
            symbol->RecvMessage("FadeIn", fade);
            symbol->fadeLevel = level;
        } else if (wanted == kWarningNone && symbol->visible && symbol->state != UIElement::kStateFading) {
            fade.Set("time", kWarningFadeOutSeconds);
            symbol->RecvMessage("FadeOut", fade);
        }
    }
    if (wanted != shownWarning) {
        shownWarning = wanted;
        // While the symbol fades out, its words keep saying what was open;
        // without a symbol to fade with, an ended prompt's words go at once.
        if (wanted != kWarningNone || !symbol) {
            Properties text;
            text.Set("text", kWarningKeys[wanted]);
            SetElementRecvMessage(widgets[kWidgetWarningText], "SetText", text);
        }
    }
    // The words go with the symbol, shown as long as it is, fading in the
    // last third of its fade from below full strength: a symbol without
    // words tells a player nothing. (A text box does not fade by itself.)
    boost::shared_ptr<UIElement> words = widgets[kWidgetWarningText].lock();
    if (symbol && words) {
        // While a prompt is open the words show whole from its first frame,
        // ahead of the symbol's own fade in (which ticks after this).
        const bool open = wanted != kWarningNone;
        words->visible = symbol->visible || open;
        words->SetAlpha(open ? 1.0f : std::min(kClosedWords, kWordsOutlast * symbol->color[3]), false);
    }
}

void Player::ClearPrompts() {
    shownWarning = kWarningNone;
    Properties text;
    text.Set("text", kWarningKeys[kWarningNone]);
    SetElementRecvMessage(widgets[kWidgetWarningText], "SetText", text);
    for (Widget prompt : {kWidgetWarning, kWidgetShake, kWidgetMessages, kWidgetCheckpoint})
        SetElementVisible(widgets[prompt], false);
}
