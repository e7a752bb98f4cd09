/*
 * Watches for the player entering a sphere. The "EnableTrigger" message, which a ScriptRelay sends
 * on subscribing, sets the enabled flag; while it is set, each tick compares the player's distance
 * with the radius, and a touch sends the event and clears the flag.
 */
#include "code/game/objects/Trigger.h"

#include <boost/shared_ptr.hpp>

#include "Engine/DebugDraw.h"
#include "Engine/GameInterface.h"
#include "Util/Log.h"

Trigger::Trigger(Properties &props) : GameObject(props), radius(16.0f), enabled(false) {
    properties.Get<float>("radius", radius);
    triggerPoint = transform.position;
    AddEvent("TouchedPlayer");
    HandleMessage("EnableTrigger", fastdelegate::MakeDelegate(this, &Trigger::MSG_Enable));
}

void Trigger::MSG_Enable(Properties &payload) {
    Log(kLogPrint, "Trigger::MSG_Enable: '%s' enabled\n", name.c_str());
    enabled = true;
}

void Trigger::OnFrameTick() {
    if (!enabled || !Game()) return;
    // Locked afresh each tick, since the player may be gone; the local pointer also keeps it alive
    // through the send.
    boost::shared_ptr<GameObject> player = Game()->GetPlayer().lock();
    if (!player) return;

    // Squared, so a negative radius acts as its size.
    bool inside = player->transform.position.DistanceSquaredFrom(triggerPoint) <= radius * radius;
    // The edge counts as inside: with the default radius 16, a squared distance of 256 still
    // fires.
    if (!inside) return;

    Log(kLogPrint, "Trigger::OnFrameTick: '%s' is sending event TouchedPlayer and is being disabled\n", name.c_str());
    Properties payload;
    payload.Set("triggername", name);
    EventPtr touched;
    if (GetEvent("TouchedPlayer", touched)) touched->Send(payload);
    // After the send: a subscriber that re-arms us from its handler is undone.
    enabled = false;
}

void Trigger::OnDrawDebug() {
    Vector3 colour = enabled ? Vector3(0.0f, 1.0f, 0.0f) : Vector3(0.8f, 0.9f, 0.8f);
    DrawDebugSphere(transform.position, Vector3(radius, radius, radius), colour);
}
