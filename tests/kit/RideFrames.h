// What must hold on every frame of a ride, for the view and the boxes:
// - CAMERA: the camera's near plane never stands inside one of the level's
//   solids (kit/WorldSolids.h: the level's map as built), whatever moves the
//   view while the player lives (the rail, a dodge, cover, a blow's kick,
//   a look-at, an earthquake);
// - BOX: a box the player needs (ammunition for a gun he holds that can no
//   longer fire, or a box a supply laid while he is short of it), once it
//   has shown three quarters of itself clear of everything (the world
//   too), goes on keeping three quarters of what of it lies on the screen
//   clear of every HUD element and every monster (not of the gun, which
//   takes no touch, nor of the scenery: a wall the ride turns past hides
//   it from the eye, not from the finger's reach of a box the player saw),
//   in the layout as shipped and with Swap Buttons on alike, while the ride
//   moves or stands, until it is taken, no longer needed, or more than half
//   past the screen's edge. A frame taken up by a dodge, a grab or cover
//   swings the view and is not judged for the boxes.
// Look is called on the game's thread between two passes (kit/EndToEnd.h's
// Recording::onGameThread); it changes nothing in the game that it does not
// put back (the layout is swapped and back while the boxes are measured).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kit/FrameInvariants.h"
#include "kit/ScreenShare.h"

class GameObject;
class TolvaneGame;

namespace testkit {

struct RideFramesReport {
    // The camera: judged once per frame, 1 when the near plane is clear and
    // 0 when a point of it is inside a solid. The boxes: the share shown,
    // per layout (0: as shipped, 1: Swap Buttons on).
    WorstFrame camera, boxes[2];
    std::string failures;
    // One line per check and level with its worst frame.
    std::string Rows(const std::string &way) const;
};

// A needed box shows at least this share of what of it lies on the screen.
const float kNeededBoxShows = 0.75f;

// Of what of a box lies on the screen, the share a finger reaches: in front
// of the world and the monsters, under no HUD element (the gun, which takes
// no touch, hides none of it). A box first shows when this reaches
// kNeededBoxShows.
float BoxShownShare(const ScreenShare &share);
// The same with the scenery hiding none of it: what no HUD element and no
// monster covers. A shown box keeps this at kNeededBoxShows or more.
float BoxClearShare(const ScreenShare &share);
// Of its pixels on the screen, those the HUD alone covers where it shows.
int BoxUnderHudPixels(const ScreenShare &share);

class RideFrames {
public:
    explicit RideFrames(RideFramesReport &report);
    ~RideFrames();
    void Look(TolvaneGame &game, int pass);

private:
    struct Watch;
    std::unique_ptr<Watch> mWatch;
};

// The objects measured (kit/ScreenShare.h) in the layout as shipped, then
// with Swap Buttons on; the player's own layout is put back after.
std::vector<std::vector<ScreenShare>> MeasureInBothLayouts(TolvaneGame &game, const std::vector<GameObject *> &objects);

// With TOLVANE_FRAME_SHOTS set, the frame the game draws now in a layout
// (0: as shipped, 1: Swap Buttons on) written there under the name; the
// player's own layout is put back after.
void WriteFrameInLayout(TolvaneGame &game, int layout, const std::string &name);

// Fails the running test for each check that failed on some frame, the
// first failures named.
void ExpectRideFrames(const RideFramesReport &report);

}  // namespace testkit
