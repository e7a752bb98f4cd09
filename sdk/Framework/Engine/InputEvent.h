#pragma once
#include <vector>

#include "Math/Vector2.h"

// Platform touch phases as the event queue hands them over.
enum {
    kTouchPhaseBegan = 0,
    kTouchPhaseMoved = 1,
    kTouchPhaseStationary = 2,
    kTouchPhaseEnded = 3,
    kTouchPhaseCancelled = 4
};

// One touch point in landscape screen points.
struct ClickData {
    ClickData() : phase(kTouchPhaseBegan) {}
    ClickData(const Vector2 &pos_, int phase_) : pos(pos_), phase(phase_) {}
    Vector2 pos;
    int phase;
};

// The touches of one platform event, in the platform's order.
struct EV_ClickStart {
    std::vector<ClickData> clicks;
};
struct EV_ClickUpdate {
    std::vector<ClickData> clicks;
};
struct EV_ClickEnd {
    std::vector<ClickData> clicks;
};

// One tilt sample: raw acceleration in g and the two filtered look angles (radians).
struct EV_Accelerate {
    EV_Accelerate() : x(0), y(0), z(0), tiltAngleX(0), tiltAngleY(0) {}
    float x, y, z;
    float tiltAngleX, tiltAngleY;
};

struct EV_Shake {};

// A touch point in a handler's own copy, which widgets mark when they use it.
struct UIClickDataElement {
    UIClickDataElement() : phase(kTouchPhaseBegan), handled(false) {}
    explicit UIClickDataElement(const ClickData &click) : pos(click.pos), phase(click.phase), handled(false) {}
    Vector2 pos;
    int phase;
    bool handled;
};

// Every handler hit-tests its own copy, so a point one handler uses stays
// available to the others.
class UIClickData {
public:
    UIClickData() {}
    explicit UIClickData(const std::vector<ClickData> &clicks);

    bool AreAllElementsHandled() const;

    std::vector<UIClickDataElement> elements;
};
