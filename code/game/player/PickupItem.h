#pragma once
#include <string>

#include "Game/GameObject.h"
#include "Math/Vector3.h"

// An item the player takes by tapping it: a model that spins about the
// vertical axis and bobs above where it was placed, touched through a
// sphere of its own radius. What it gives is read by the player from the
// construction bag ("type", "amount", "IsSecret").
class PickupItem : public GameObject {
public:
    explicit PickupItem(Properties &props);
    ~PickupItem() override;

    void OnDraw() override;
    void OnDrawDebug() override;
    void OnFrameTick() override;
    // A hidden pickup cannot be touched.
    bool IsTouchingLine(CollisionInfo &info, const Vector3 &start, const Vector3 &dir, float &t,
                        float &t2) const override;

    // Set in the bag of a pickup that is no find of the level (a supply laid
    // again while the player is short): it counts neither among the items
    // nor among those taken.
    static const char *const kUncountedKey;
    // Whether the pickup counts in the level's statistics.
    static bool Counted(const GameObject &pickup);
    // Whether a shown pickup of the kind ("type") was placed within reach of
    // the point. Pickups are kept by kind and place as they come and go, so
    // this looks only at those near the point, never at the whole world.
    static bool ShownNear(const std::string &kind, const Vector3 &point, float reach);
    // Whether a line from the point along dir (to its end) meets a shown
    // pickup's box, as drawn about where it was placed.
    static bool AnyShownOnSegment(const Vector3 &from, const Vector3 &dir);

    Vector3 basePos;
    float radius;
    float spinAngle;
    bool isSecret;

private:
    // Its kind and where it was placed, as kept by place (no kind: not kept).
    std::string mKind;
    Vector3 mPlacedAt;
};
