#pragma once
#include <boost/shared_ptr.hpp>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Game/GameObject.h"
#include "Game/GameObjectManager.h"
#include "Game/SeekMover.h"

// A world object for tests: records what happens to it in a shared log,
// runs an optional action in its tick and answers line and sphere tests as
// a sphere of "radius" (none when 0) while it is drawn.
class ProbeObject : public GameObject {
public:
    explicit ProbeObject(Properties &props) : GameObject(props) {
        // A missing key leaves the default, so a plain bag gives a probe with no radius and no
        // mover.
        properties.Get<float>("radius", radius);
        bool withMover = false;
        properties.Get<bool>("mover", withMover);
        if (withMover) mover.reset(new SeekMover);
    }
    ~ProbeObject() override { Log("gone " + name); }

    static std::vector<std::string> &TheLog() {
        static std::vector<std::string> log;
        return log;
    }
    static void Log(const std::string &line) { TheLog().push_back(line); }

    void OnFrameTick() override {
        Log("tick " + name);
        if (onTick) onTick(*this);
        // Written after the action, so a test can see that the tick ran to its end even if the
        // action released the object.
        Log("tick end " + name);
    }
    void OnTickDisabled() override { Log("hook disabled " + name); }
    void OnTickEnabled() override { Log("hook enabled " + name); }

    bool IsTouchingLine(CollisionInfo &info, const Vector3 &start, const Vector3 &dir, float &t,
                        float &t2) const override {
        if (!drawEnabled || radius <= 0.0f) return false;
        Vector3 m = start - transform.position;
        float a = dir.Dot(dir);
        float b = m.Dot(dir);
        float c = m.Dot(m) - radius * radius;
        // Half-b form of the quadratic. A start at (-5, 0, 0), direction (1, 0, 0) and radius 2
        // around the origin give a = 1, b = -5, c = 21 and disc = 4, so t = 3 and t2 = 7.
        float disc = b * b - a * c;
        // A zero direction gives a = 0 and would divide by zero below; a negative disc means the
        // line misses.
        if (a <= 0.0f || disc < 0.0f) return false;
        float root = std::sqrt(disc);
        t = (-b - root) / a;
        t2 = (-b + root) / a;
        info.headHit = headHit;
        return true;
    }
    bool IsTouchingSphere(const Vector3 &centre, float r, Vector3 &point) const override {
        // Spheres that just touch count as a hit, and the point reported is the probe's centre,
        // not the contact.
        if (radius <= 0.0f || (centre - transform.position).Length() > r + radius) return false;
        point = transform.position;
        return true;
    }
    SeekMover *GetSeekMover() override { return mover.get(); }

    static boost::shared_ptr<GameObject> Create(Properties &props) {
        return boost::shared_ptr<GameObject>(new ProbeObject(props));
    }

    float radius = 0.0f;
    bool headHit = false;
    std::function<void(ProbeObject &)> onTick;
    std::unique_ptr<SeekMover> mover;
};

// A bag for a probe; more keys may be added after.
inline Properties ProbeBag(const std::string &name, float radius = 0.0f, Vector3 at = Vector3()) {
    Properties p;
    p.Set("classname", "Probe");
    p.Set("name", name);
    p.Set<float>("radius", radius);
    p.Set<float>("tx", at.x);
    p.Set<float>("ty", at.y);
    p.Set<float>("tz", at.z);
    return p;
}

inline boost::shared_ptr<ProbeObject> SpawnProbe(GameObjectManager &objects, Properties props) {
    // Empty when the manager returns nothing or an object that is not a probe, so tests assert on
    // it before use.
    return boost::dynamic_pointer_cast<ProbeObject>(objects.Instance(props));
}
