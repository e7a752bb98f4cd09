// What must hold on every frame of a ride, for the view and the boxes:
// - CAMERA: the camera's near plane never stands inside one of the level's
//   solids (kit/WorldSolids.h: the level's map as built), whatever moves the
//   view while the player lives (the rail, a dodge, cover, a blow's kick,
//   a look-at, an earthquake);
// - BOX: a box the player needs (ammunition for a gun he holds that can no
//   longer fire, or a box a supply laid while he is short of it), once it
//   has shown three quarters of itself clear, goes on showing three
//   quarters of what of it lies on the screen clear of every HUD element,
//   every monster and the world (not of the gun, which takes no touch), in
//   the layout as shipped and with Swap Buttons on alike, while the ride
//   moves or stands, until it is taken, no longer needed, or more than half
//   past the screen's edge. A
//   frame taken up by a dodge, a grab or cover swings the view and is not
//   judged for the boxes. A box that falls short names the monsters whose
//   bodies stand between it and the eye: the world and the monsters hide
//   it in one drawing.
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

// Fails the running test for each check that failed on some frame, the
// first failures named.
void ExpectRideFrames(const RideFramesReport &report);

}  // namespace testkit
