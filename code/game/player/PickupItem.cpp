#include "code/game/player/PickupItem.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <unordered_map>
#include <vector>

#include "Engine/DebugDraw.h"
#include "Engine/GameInterface.h"
#include "Math/Util.h"
#include "code/game/hooks/ProgressHooks.h"
#include "code/game/level/SceneOccluders.h"
#include "code/game/objects/AmbientModel.h"
#include "code/game/objects/BreakableObject.h"
#include "xo/xoSphere.h"

const char *const PickupItem::kUncountedKey = "isResupply";

namespace {

// The pickups by kind and place: a cube of the world this wide each.
const float kPlaceCell = 64.0f;
// A question reaches at most this many cubes either way.
const int kMostCellsOut = 4;

struct Place {
    size_t kind;
    int x, y, z;
    bool operator==(const Place &o) const { return kind == o.kind && x == o.x && y == o.y && z == o.z; }
};

struct PlaceHash {
    size_t operator()(const Place &p) const {
        size_t h = p.kind;
        for (int v : {p.x, p.y, p.z}) h = h * 1000003u ^ std::hash<int>()(v);
        return h;
    }
};

std::unordered_map<Place, std::vector<PickupItem *>, PlaceHash> &Places() {
    static std::unordered_map<Place, std::vector<PickupItem *>, PlaceHash> places;
    return places;
}

// The cube a coordinate lies in; a place far out of the world (or not a
// number) shares the outermost cube.
int Cell(float v) {
    const float cells = v / kPlaceCell;
    if (!(cells > -1e8f)) return -100000000;
    if (!(cells < 1e8f)) return 100000000;
    return int(std::floor(cells));
}

Place PlaceOf(const std::string &kind, const Vector3 &at) {
    return Place{std::hash<std::string>()(kind), Cell(at.x), Cell(at.y), Cell(at.z)};
}

}  // namespace

bool PickupItem::ShownNear(const std::string &kind, const Vector3 &point, float reach) {
    if (!(reach > 0.0f)) return false;
    const int out = std::min(kMostCellsOut, int(std::ceil(std::min(reach, 1e6f) / kPlaceCell)));
    const Place centre = PlaceOf(kind, point);
    const auto &places = Places();
    for (int dx = -out; dx <= out; ++dx)
        for (int dy = -out; dy <= out; ++dy)
            for (int dz = -out; dz <= out; ++dz) {
                const auto found = places.find(Place{centre.kind, centre.x + dx, centre.y + dy, centre.z + dz});
                if (found == places.end()) continue;
                for (const PickupItem *item : found->second)
                    if (item->drawEnabled && item->mKind == kind &&
                        item->mPlacedAt.DistanceSquaredFrom(point) < reach * reach)
                        return true;
            }
    return false;
}

bool PickupItem::Counted(const GameObject &pickup) {
    bool uncounted = false;
    pickup.properties.Get<bool>(kUncountedKey, uncounted);
    return !uncounted;
}

bool PickupItem::AnyShownOnSegment(const Vector3 &from, const Vector3 &dir) {
    for (const auto &place : Places())
        for (PickupItem *item : place.second) {
            Vector3 mins, maxs;
            if (!item->drawEnabled || !item->modelController.GetBounds(mins, maxs)) continue;
            // It turns about the upright: the widest it gets either way.
            const float across = std::max(std::max(std::fabs(mins.x), std::fabs(maxs.x)),
                                          std::max(std::fabs(mins.z), std::fabs(maxs.z)));
            const Vector3 &at = item->transform.position;
            if (SegmentMeetsBox(from, dir, Vector3(at.x - across, at.y + mins.y, at.z - across),
                                Vector3(at.x + across, at.y + maxs.y, at.z + across)))
                return true;
        }
    return false;
}

PickupItem::PickupItem(Properties &props)
    : GameObject(props), basePos(transform.position), radius(36.0f), spinAngle(0.0f), isSecret(false) {
    // Without the model the pickup draws nothing but can still be taken.
    UseCachedModel(*this);
    modelController.PlayAnimation(kStringIdle, true, 1.0f);
    properties.Get<bool>("IsSecret", isSecret);
    properties.Get<float>("radius", radius);
    mPlacedAt = basePos;
    if (properties.Get<std::string>("type", mKind) && !mKind.empty()) Places()[PlaceOf(mKind, mPlacedAt)].push_back(this);
    // Each pickup counts once: as an item, or as a secret of the level. A
    // crate's content was counted as a secret with its crate.
    bool fromBreakable = false;
    properties.Get<bool>(BreakableObject::kItemFromBreakableKey, fromBreakable);
    ProgressHooks *progress = CurrentProgressHooks();
    if (!Counted(*this)) return;
    if (!isSecret && progress)
        progress->CountItemPlaced();
    else if (isSecret && !fromBreakable && Game())
        Game()->AddSecretToLevelTotal();
}

PickupItem::~PickupItem() {
    if (mKind.empty()) return;
    const auto found = Places().find(PlaceOf(mKind, mPlacedAt));
    if (found == Places().end()) return;
    std::vector<PickupItem *> &here = found->second;
    here.erase(std::remove(here.begin(), here.end(), this), here.end());
    if (here.empty()) Places().erase(found);
}

void PickupItem::OnFrameTick() {
    // Both use the phase before the step: the first tick is unturned and at rest.
    AxisAngleToQuat(Vector3(0.0f, 1.0f, 0.0f), spinAngle, transform.rotation);
    const float lift = 2.0f * std::sin(spinAngle);
    transform.position.y = basePos.y + lift * lift;
    spinAngle += 0.1f;
}

void PickupItem::OnDraw() { DrawModelAtTransform(*this); }

void PickupItem::OnDrawDebug() {
    DrawDebugSphere(transform.position, Vector3(radius, radius, radius), Vector3(0.0f, 0.0f, 1.0f));
}

bool PickupItem::IsTouchingLine(CollisionInfo &, const Vector3 &start, const Vector3 &dir, float &t,
                                float &t2) const {
    if (!drawEnabled) return false;
    const Vector3 &c = transform.position;
    const vesk::xoSphere sphere(vesk::xoVec3(c.x, c.y, c.z), radius);
    return sphere.RayIntersection(vesk::xoVec3(start.x, start.y, start.z), vesk::xoVec3(dir.x, dir.y, dir.z), t, t2);
}
