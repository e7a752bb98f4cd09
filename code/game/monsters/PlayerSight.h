#pragma once
#include <boost/shared_ptr.hpp>

#include <optional>
#include <vector>

#include "Engine/Camera.h"
#include "Math/Vector2.h"
#include "Math/Vector3.h"

class GameObject;
class WorldHooks;
class Weapon;

// What the player sees now, asked point by point: a point shows when it lies
// on the screen, outside every drawn element of his HUD (its panels,
// counters and buttons, and the change button of the weapon in hand) and
// the screen box of the gun in his hands, with
// no drawn face of the level between it and his eye and no other drawn
// object either (the box of the frame it shows, for any object drawn opaque
// with a model of its own: a monster, a crate, a statue). The view, the
// HUD's rectangles and the level are taken once per question, the objects'
// boxes once per tick of the game for all its questions (each monster asks
// several a tick); then asked of any points.
class PlayerSight {
public:
    // looked: the object whose points are asked, which hides none of them.
    explicit PlayerSight(const GameObject *looked = nullptr);
    ~PlayerSight();
    PlayerSight(const PlayerSight &) = delete;
    PlayerSight &operator=(const PlayerSight &) = delete;
    // Without a view camera (no level) every point shows.
    bool Shows(const Vector3 &point) const;
    // Whether nothing drawn in the world (the level, another object) lies
    // between the point and his eye; the screen and the HUD not asked.
    bool Unhidden(const Vector3 &point) const;
    // Whether at least `least` of the points show; asks no more of them
    // than it needs to tell.
    bool ShowsAtLeast(const Vector3 *points, int count, int least) const;
    // Whether the point lies on the screen (in the view volume); without a
    // view camera, every point does.
    bool OnScreen(const Vector3 &point) const;
    // Whether the point lies on the screen under a drawn element of the HUD.
    bool UnderHud(const Vector3 &point) const;
    // The same, for a point OnScreen has already answered for.
    bool UnderHudOnScreen(const Vector3 &point) const;
    // Whether the point lies on the screen behind the gun in the hands,
    // which is drawn over the world.
    bool BehindGun(const Vector3 &point) const;
    // Whether the point lies on the screen under what is drawn over the
    // world: the HUD or the gun in the hands (he sees through neither).
    bool Covered(const Vector3 &point) const;
    // The same, for a point OnScreen has already answered for.
    bool CoveredOnScreen(const Vector3 &point) const;
    // Takes the objects' bodies for this tick's questions now, as asking
    // Unhidden would, for a question that need not be answered but must not
    // leave the taking of them to a later question (the bodies stand where
    // they stood at the tick's first question).
    void TakeTickBodies() const {
        if (camera && !bodies) TakeBodies();
    }
    // The view's right, for points beside a body as the player sees it.
    const Vector3 &Right() const { return right; }
    // The eye the points are seen from (the origin without a view camera).
    const Vector3 &Eye() const { return eye; }

    struct Rect {
        Vector2 min, max;
    };
    struct Box {
        Vector3 min, max;
    };
    // An object that may hide, with its box.
    struct Body {
        const GameObject *object;
        Box box;
    };
    // The box of the object's frame as drawn, upright in the world; false
    // for one without a model or bounds.
    static bool BoxOf(GameObject &object, Box &box);

private:
    const Camera *camera = nullptr;
    // The camera's matrices, taken once for all the points asked.
    std::optional<Camera::ScreenView> view;
    // What stands in the way: the world of the looked-at object's game.
    const WorldHooks *world = nullptr;
    const GameObject *looked = nullptr;
    Vector3 eye;
    Vector3 right{1.0f, 0.0f, 0.0f};
    std::vector<Rect> hud;
    // The gun in the hands and its screen box, taken when first asked.
    const Weapon *heldGun = nullptr;
    mutable bool gunTaken = false;
    mutable std::optional<Rect> gun;
    void TakeGun() const;
    // The boxes of the objects' frames as drawn, upright in the world, the
    // looked one's among them (it hides nothing of itself): taken when a
    // point first needs them (most points asked lie off the screen or under
    // the HUD, or belong to questions answered before), the tick's own when
    // another question of the tick took them already.
    mutable boost::shared_ptr<const std::vector<Body>> bodies;
    void TakeBodies() const;
    // Lists of HUD rectangles let go of, kept for the next questions.
    static std::vector<std::vector<Rect>> &SpareHudLists();
};
