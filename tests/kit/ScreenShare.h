// How much of a world object a player sees, counted in drawn pixels rather
// than asked of the game's own rules.
//
// Measure draws, with the game's own drawing, the world the game shows now
// (the level and every object it draws opaque: what is drawn blended, such
// as fire, trails and sparks, hides nothing), then the object again over
// that depth alone: the pixels it still covers are those where nothing in
// the world stands in front of it. A monster's muzzle flash counts as part
// of it. Of
// those it keeps the ones no HUD element and no gun model covers: the HUD's
// pictures (its panels, counters and buttons, and the change button of the
// weapon in hand) cover their whole rectangles, clear middles too, and
// whatever else the HUD or the gun draws covers where it lets at most half
// the light through; the crosshair is no cover. The object drawn alone, and
// again at a third of the lens's zoom, says how many pixels it would cover
// unoccluded, on the screen or off it: a monster half past the screen's edge
// shows about half of itself.
//
// Call it on the game's thread, where its GL context is current, between two
// passes (kit/EndToEnd.h's Recording::onGameThread, kit/LevelPlay.h's probe):
// it draws into the game's frame buffer, which the next drawn pass clears.
// It changes nothing in the game. Each call draws the world once, whatever
// the number of objects; each object costs a draw of itself alone, another
// over the world's depth, and a third zoomed out only when it reaches the
// screen's edge; what is read back beyond the first is only the part of the
// screen the objects cover.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Math/Vector3.h"

class GameObject;
class TolvaneGame;

namespace testkit {

struct ScreenShare {
    // Drawn in the frame, in front of the world and clear of the HUD and the gun.
    int visiblePixels = 0;
    // Covered by the object drawn alone, on the screen or off it.
    int unoccludedPixels = 0;
    // visible / unoccluded; 0 for an object that covers nothing (not drawn,
    // hidden, or wholly behind the eye).
    float share = 0.0f;
    // The point asked with the object (its torso's centre, say) lies on the
    // screen where no HUD element covers it (the gun may: it is no HUD
    // element); false when none was asked.
    bool pointClear = false;
    // The same with the gun as cover too: nothing drawn over the world
    // covers the point.
    bool pointUncovered = false;
    // Of the unoccluded pixels, those on the screen; of these, those the
    // HUD or the gun covers where nothing of the world stands in front.
    int onScreenPixels = 0, underHudPixels = 0;
    // visible / on the screen: what the player sees of as much of it as
    // his view could show. A big monster up close reaches past the
    // screen's edges whatever he does; this share says whether the world,
    // the HUD or the gun hides what of it lies on the screen.
    float screenShare = 0.0f;
    // Of its pixels on the screen that nothing of the world hides (the gun
    // counts as part of the world here: it is no HUD element), those clear
    // of the HUD, and their share: whether the HUD hides it.
    int clearOfWorldPixels = 0, clearOfHudPixels = 0;
    float hudShare = 0.0f;
};

ScreenShare Measure(TolvaneGame &game, GameObject &object);
// The same for several objects, the frame drawn once for all of them; a
// point in the world for each object (or none at all) is judged as
// pointClear says.
std::vector<ScreenShare> Measure(TolvaneGame &game, const std::vector<GameObject *> &objects,
                                 const std::vector<Vector3> &points = {});
// The same in several layouts of the HUD: each callback (empty: none) sets
// its layout up before what the HUD covers is drawn; one row of shares a
// layout. The world is drawn once for all of them.
std::vector<std::vector<ScreenShare>> MeasureInLayouts(TolvaneGame &game, const std::vector<GameObject *> &objects,
                                                       const std::vector<std::function<void()>> &layouts,
                                                       const std::vector<Vector3> &points = {});

// The monsters named that still stand, each once, with their torsos' centres
// (the point a blow is judged by): the attackers a pass's blow came from.
std::vector<GameObject *> StandingStrikers(TolvaneGame &game, const std::vector<std::string> &names,
                                           std::vector<Vector3> &torsos);

// The HUD's share of the screen that covers, in the layout shown now: for
// a check of the mask itself.
float HudCoverShare(TolvaneGame &game);

}  // namespace testkit
