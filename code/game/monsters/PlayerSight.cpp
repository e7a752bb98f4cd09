#include "code/game/monsters/PlayerSight.h"

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <algorithm>
#include <cstring>
#include <typeinfo>
#include <utility>

#include "Engine/Camera.h"
#include "Engine/GameInterface.h"
#include "Engine/Material.h"
#include "Engine/ModelController.h"
#include "Engine/UIElement.h"
#include "Math/Matrix.h"
#include "Math/Quat.h"
#include "Math/Util.h"
#include "Game/GameObjectManager.h"
#include "code/game/monsters/Monster.h"
#include "code/game/hooks/GameStateHooks.h"
#include "code/game/hooks/WorldHooks.h"
#include "code/game/level/SceneOccluders.h"
#include "code/game/player/PickupItem.h"
#include "code/game/player/Player.h"
#include "code/game/player/Weapon.h"
#include "code/game/player/WeaponFlash.h"

namespace {

// The drawn elements of a shown widget tree: each with a picture of its
// own; a bare container (the HUD's root, the size of the screen) draws
// nothing and covers nothing.
void AddDrawn(const UIElement &element, std::vector<PlayerSight::Rect> &out) {
    if (!element.visible) return;
    if (element.material) out.push_back(PlayerSight::Rect{element.boundsMin, element.boundsMax});
    for (const boost::shared_ptr<UIElement> &child : element.children)
        if (child) AddDrawn(*child, out);
}

// What a class of object is to sight: the gun, its flash and the pickups
// never hide anything; a monster hides while it is not hidden itself.
enum class SightClass { kNeverHides, kMonster, kOther };

// By the object's own class, which never changes: asked of every object
// for each question, the casts are taken once per class.
SightClass ClassOf(GameObject &object) {
    thread_local std::vector<std::pair<const std::type_info *, SightClass>> known;
    const std::type_info &type = typeid(object);
    for (const auto &entry : known)
        if (*entry.first == type) return entry.second;
    // The gun is drawn at the eye, wherever its object stands; a pickup on
    // the floor is too small to stand for cover.
    SightClass sightClass = SightClass::kOther;
    if (dynamic_cast<Weapon *>(&object) || dynamic_cast<WeaponFlash *>(&object) || dynamic_cast<PickupItem *>(&object))
        sightClass = SightClass::kNeverHides;
    else if (dynamic_cast<Monster *>(&object))
        sightClass = SightClass::kMonster;
    known.emplace_back(&type, sightClass);
    return sightClass;
}

// What hides what lies behind it: a drawn object with a model of its own
// that it draws opaque in the world (a monster, dying too, a crate, a
// statue; no fireball, flame or trail, no gun, no pickup).
bool Hides(GameObject &object, SightClass sightClass) {
    if (!object.drawEnabled || sightClass == SightClass::kNeverHides || !object.modelController.GetModel())
        return false;
    // A body falling or fading still hides what lies behind it.
    if (sightClass == SightClass::kMonster && static_cast<Monster &>(object).IsHidden()) return false;
    const boost::shared_ptr<Material> material = object.GetMaterial();
    return !(material && material->blended);
}

// What an object's box is made of: its frame's bounds and its transform.
struct BoxInputs {
    Vector3 mins, maxs, position, scale;
    Quat rotation;
};
static_assert(sizeof(BoxInputs) == 16 * sizeof(float), "compared byte for byte: floats only, no padding");

// The box of the frame the object shows, turned and placed as it is drawn
// and boxed again upright.
PlayerSight::Box WorldBox(const BoxInputs &in) {
    // The rotation goes to GL as it lies (MultiplyObjectTransform): its
    // rows are GL's columns.
    Matrix rotation;
    QuatToMatrix(in.rotation, rotation);
    const float *m = rotation.m;
    const Vector3 &s = in.scale, &p = in.position;
    PlayerSight::Box box;
    for (int corner = 0; corner < 8; ++corner) {
        const Vector3 c((corner & 1 ? in.maxs.x : in.mins.x) * s.x, (corner & 2 ? in.maxs.y : in.mins.y) * s.y,
                        (corner & 4 ? in.maxs.z : in.mins.z) * s.z);
        const Vector3 w = p + Vector3(m[0] * c.x + m[4] * c.y + m[8] * c.z, m[1] * c.x + m[5] * c.y + m[9] * c.z,
                                      m[2] * c.x + m[6] * c.y + m[10] * c.z);
        if (corner == 0) box = PlayerSight::Box{w, w};
        box.min = Vector3(std::min(box.min.x, w.x), std::min(box.min.y, w.y), std::min(box.min.z, w.z));
        box.max = Vector3(std::max(box.max.x, w.x), std::max(box.max.y, w.y), std::max(box.max.z, w.z));
    }
    return box;
}

// The gun's box on the screen as Weapon::ScreenBox gives it, kept while
// everything it is made of stays the same byte for byte (the view's camera
// whole, the gun's place, angles, state and frame bounds, the display): the
// many questions of a tick mostly ask it of the same gun and view.
bool Inside(const PlayerSight::Rect &r, const Vector2 &at) {
    return at.x >= r.min.x && at.x <= r.max.x && at.y >= r.min.y && at.y <= r.max.y;
}

bool InsideAny(const std::vector<PlayerSight::Rect> &rects, const Vector2 &at) {
    for (const PlayerSight::Rect &r : rects)
        if (Inside(r, at)) return true;
    return false;
}

bool HeldGunBox(const Weapon &weapon, PlayerSight::Rect &box) {
    // All but the camera's bytes, which are compared where they lie and
    // copied only when they differ (the camera is much the biggest part).
    struct Inputs {
        const Weapon *weapon;
        const Camera *camera;
        Vector3 mins, maxs, drawPosition, drawAngles;
        int width, height;
        bool display, active, visible, drawEnabled, bounded;
    };
    struct Kept {
        bool taken = false;
        Inputs inputs;
        unsigned char lens[sizeof(Camera)];
        bool any = false;
        PlayerSight::Rect box;
    };
    thread_local Kept kept;
    Inputs in;
    std::memset(static_cast<void *>(&in), 0, sizeof in);
    in.weapon = &weapon;
    in.camera = weapon.Game() ? weapon.Game()->GetViewCamera() : nullptr;
    in.bounded = const_cast<ModelController &>(weapon.modelController).GetBounds(in.mins, in.maxs);
    in.drawPosition = weapon.drawPosition;
    in.drawAngles = weapon.drawAngles;
    in.display = gGfx != nullptr;
    if (gGfx) {
        in.width = gGfx->GetDisplayWidth();
        in.height = gGfx->GetDisplayHeight();
    }
    in.active = weapon.active;
    in.visible = weapon.visible;
    in.drawEnabled = weapon.drawEnabled;
    // Without a camera its bytes count as all zero.
    static const unsigned char kNoLens[sizeof(Camera)] = {};
    const void *lens = in.camera ? static_cast<const void *>(in.camera) : static_cast<const void *>(kNoLens);
    if (!kept.taken || std::memcmp(static_cast<const void *>(&in), static_cast<const void *>(&kept.inputs), sizeof in) != 0 ||
        std::memcmp(lens, kept.lens, sizeof kept.lens) != 0) {
        std::memcpy(static_cast<void *>(&kept.inputs), static_cast<const void *>(&in), sizeof in);
        std::memcpy(kept.lens, lens, sizeof kept.lens);
        kept.any = weapon.ScreenBox(kept.box.min, kept.box.max);
        kept.taken = true;
    }
    if (kept.any) box = kept.box;
    return kept.any;
}

}  // namespace

bool PlayerSight::BoxOf(GameObject &object, Box &box) {
    BoxInputs in;
    if (!object.modelController.GetModel() || !object.modelController.GetBounds(in.mins, in.maxs)) return false;
    in.position = object.transform.position;
    in.scale = object.transform.scale;
    in.rotation = object.transform.rotation;
    box = WorldBox(in);
    return true;
}

PlayerSight::PlayerSight(const GameObject *looked) : looked(looked) {
    GameInterface *game = looked ? looked->Game() : nullptr;
    if (!game) return;
    camera = game->GetViewCamera();
    if (!camera) return;
    view.emplace(camera->View());
    eye = camera->Position();
    right = camera->Right();
    world = WorldOf(*looked);
    // The game draws no HUD in a cinematic or while paused.
    const GameStateHooks *state = CurrentGameStateHooks();
    if (state && (state->IsLetterBoxed() || state->IsPaused())) return;
    const Player *player = dynamic_cast<const Player *>(game->GetPlayer().lock().get());
    if (!player) return;
    // The rectangles go in a list an earlier question has let go of: a
    // tick asks many questions, and none needs a fresh one.
    std::vector<std::vector<Rect>> &spare = SpareHudLists();
    if (!spare.empty()) {
        hud.swap(spare.back());
        spare.pop_back();
    }
    hud.reserve(32);
    if (boost::shared_ptr<UIElement> root = player->widgets[Player::kWidgetRoot].lock()) AddDrawn(*root, hud);
    const Weapon *weapon = player->GetCurrentWeapon();
    if (weapon && weapon->visible && weapon->interfaceWidget) AddDrawn(*weapon->interfaceWidget, hud);
    heldGun = weapon;
}

std::vector<std::vector<PlayerSight::Rect>> &PlayerSight::SpareHudLists() {
    thread_local std::vector<std::vector<Rect>> spare;
    return spare;
}

PlayerSight::~PlayerSight() {
    if (hud.capacity() == 0) return;
    std::vector<std::vector<Rect>> &spare = SpareHudLists();
    // A few are enough: questions seldom nest.
    if (spare.size() >= 4) return;
    hud.clear();
    spare.emplace_back().swap(hud);
}

void PlayerSight::TakeBodies() const {
    GameInterface *game = looked ? looked->Game() : nullptr;
    if (!game) {
        bodies.reset(new std::vector<Body>());
        return;
    }
    // The objects that may hide: those of a class that can, with a model.
    // The store's objects are walked again only when it holds another
    // number of them or some object has been given a model since; whether
    // each is drawn, its material, a monster's being hidden and its place
    // are asked anew every time.
    // Each keeps the box it last gave and what it was made of: most objects
    // stand still between questions, and the same inputs give the same box.
    struct Candidate {
        boost::weak_ptr<GameObject> object;
        // The same object, asked while `object` has not expired: the game's
        // objects live and go on the game's own thread, the one asking.
        GameObject *raw = nullptr;
        SightClass sightClass = SightClass::kOther;
        bool boxed = false;
        BoxInputs inputs;
        Box box;
    };
    struct MayHide {
        const void *store = nullptr;
        size_t count = 0;
        unsigned long modelsGiven = 0;
        std::vector<Candidate> objects;
    };
    thread_local MayHide mayHide;
    // The bodies as the tick's first question took them: the same store,
    // tick, number of objects and models given.
    struct TickBodies {
        const void *store = nullptr;
        unsigned int tick = 0;
        size_t count = 0;
        unsigned long modelsGiven = 0;
        boost::shared_ptr<const std::vector<Body>> bodies;
    };
    thread_local TickBodies tickBodies;
    const GameObjectManager &store = game->GetObjectManager();
    const unsigned long modelsGiven = ModelController::ModelsGiven();
    const unsigned int tick = game->GetUnpausedTickCount();
    if (tickBodies.bodies && tickBodies.store == &store && tickBodies.tick == tick &&
        tickBodies.count == store.objects.Size() && tickBodies.modelsGiven == modelsGiven) {
        bodies = tickBodies.bodies;
        return;
    }
    if (mayHide.store != &store || mayHide.count != store.objects.Size() || mayHide.modelsGiven != modelsGiven) {
        mayHide.store = &store;
        mayHide.count = store.objects.Size();
        mayHide.modelsGiven = modelsGiven;
        mayHide.objects.clear();
        for (const auto &entry : store.objects.pairs) {
            if (!entry.second || !entry.second->modelController.GetModel()) continue;
            const SightClass sightClass = ClassOf(*entry.second);
            if (sightClass == SightClass::kNeverHides) continue;
            Candidate &candidate = mayHide.objects.emplace_back();
            candidate.object = entry.second;
            candidate.raw = entry.second.get();
            candidate.sightClass = sightClass;
        }
    }
    // The list the tick before took, when no question holds it any more
    // (only this and the tick's own): most ticks need no fresh one.
    thread_local boost::shared_ptr<std::vector<Body>> spare;
    if (!spare || spare.use_count() != 2 || tickBodies.bodies != spare) spare.reset(new std::vector<Body>());
    tickBodies.bodies.reset();
    boost::shared_ptr<std::vector<Body>> taken = spare;
    taken->clear();
    taken->reserve(mayHide.objects.size());
    for (Candidate &candidate : mayHide.objects) {
        GameObject *const object = candidate.object.expired() ? nullptr : candidate.raw;
        if (!object || object->manager != &store || !Hides(*object, candidate.sightClass)) continue;
        BoxInputs in;
        if (!object->modelController.GetBounds(in.mins, in.maxs)) continue;
        in.position = object->transform.position;
        in.scale = object->transform.scale;
        in.rotation = object->transform.rotation;
        // Compared byte for byte, so the box kept is the one these make.
        if (!candidate.boxed || std::memcmp(&in, &candidate.inputs, sizeof in) != 0) {
            candidate.inputs = in;
            candidate.box = WorldBox(in);
            candidate.boxed = true;
        }
        taken->push_back(Body{object, candidate.box});
    }
    bodies = taken;
    tickBodies = TickBodies{&store, tick, store.objects.Size(), modelsGiven, taken};
}

bool PlayerSight::OnScreen(const Vector3 &point) const { return !camera || view->SphereInView(point, 0.0f); }

bool PlayerSight::UnderHud(const Vector3 &point) const {
    return camera && !hud.empty() && view->SphereInView(point, 0.0f) && UnderHudOnScreen(point);
}

bool PlayerSight::UnderHudOnScreen(const Vector3 &point) const {
    Vector2 screen;
    if (!camera || hud.empty() || !view->Project(point, screen)) return false;
    return InsideAny(hud, screen);
}

void PlayerSight::TakeGun() const {
    if (!gunTaken && heldGun) {
        Rect box;
        if (HeldGunBox(*heldGun, box)) gun = box;
    }
    gunTaken = true;
}

bool PlayerSight::BehindGun(const Vector3 &point) const {
    TakeGun();
    Vector2 screen;
    if (!camera || !gun || !view->Project(point, screen)) return false;
    return Inside(*gun, screen);
}

bool PlayerSight::Covered(const Vector3 &point) const {
    return camera && view->SphereInView(point, 0.0f) && CoveredOnScreen(point);
}

bool PlayerSight::CoveredOnScreen(const Vector3 &point) const {
    // UnderHudOnScreen, then BehindGun, on the one place the point projects to.
    TakeGun();
    Vector2 screen;
    if (!camera || (hud.empty() && !gun) || !view->Project(point, screen)) return false;
    return InsideAny(hud, screen) || (gun && Inside(*gun, screen));
}

bool PlayerSight::Shows(const Vector3 &point) const {
    if (!camera) return true;
    // In the view volume: on the screen, between the near and the far plane.
    if (!view->SphereInView(point, 0.0f)) return false;
    return !CoveredOnScreen(point) && Unhidden(point);
}

bool PlayerSight::Unhidden(const Vector3 &point) const {
    if (!camera) return true;
    if (!bodies) TakeBodies();
    for (const Body &body : *bodies)
        if (body.object != looked && SegmentMeetsBox(eye, point - eye, body.box.min, body.box.max)) return false;
    return !(world && world->WorldBlocks(eye, point));
}

bool PlayerSight::ShowsAtLeast(const Vector3 *points, int count, int least) const {
    int shown = 0;
    for (int i = 0; i < count; ++i) {
        if (shown >= least) return true;
        if (shown + (count - i) < least) return false;
        shown += Shows(points[i]);
    }
    return shown >= least;
}


