#pragma once
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>
#include <string>
#include <vector>

#include "kit/LogCapture.h"
#include "kit/SilentSound.h"
#include "Math/Vector3.h"
#include "System/SystemModuleSound.h"
#include "Util/Log.h"

class GameObject;
class SoundInstance;

namespace widgetkit {

using LogLines = testkit::LogCapture;

// A sound module that only remembers the plain plays, installed in gSound
// while it lives. Every operation of the service is defined, so the
// recorder stays a complete module whatever the interface declares pure.
class SoundRecorder : public testkit::SilentSound {
public:
    static boost::shared_ptr<SoundRecorder> Install() {
        boost::shared_ptr<SoundRecorder> r(new SoundRecorder);
        gSound = r;
        return r;
    }
    ~SoundRecorder() override {}
    void PlaySound(const char *name) override { played.push_back(name ? name : ""); }

    std::vector<std::string> played;
};

}  // namespace widgetkit

#include "Engine/Application.h"
#include "Engine/ApplicationModule.h"
#include "Engine/InputEvent.h"
#include "Engine/Properties.h"
#include "Engine/SystemEvents.h"
#include "Engine/UIElement.h"

namespace widgetkit {

// An application with an empty active module (its resources are the
// widgets' and fonts' store), gSystemEvents, and a sound recorder. Events
// that listeners are added for land in the same list as the sounds, as
// "name=value".
class WidgetWorld {
public:
    WidgetWorld() {
        gApplication.reset(new Application);
        gApplication->SetActiveModule(new ApplicationModule);
        sound = SoundRecorder::Install();
    }
    ~WidgetWorld() {
        listeners.clear();
        gSound.reset();
        gApplication.reset();
    }
    ResourceManager &Resources() { return gApplication->GetActiveModule()->GetResourceManager(); }

    // Adds the event to the bus and records each send.
    void Listen(const std::string &name) {
        gSystemEvents->AddEvent(name.c_str());
        boost::shared_ptr<Listener> l(new Listener{name, this});
        SystemEvents::EventPtr event;
        gSystemEvents->GetEvent(name.c_str(), event);
        event->Subscribe(fastdelegate::MakeDelegate(l.get(), &Listener::On));
        listeners.push_back(l);
    }
    std::vector<std::string> &Log() { return sound->played; }

    boost::shared_ptr<SoundRecorder> sound;

private:
    struct Listener {
        std::string name;
        WidgetWorld *world;
        void On(SystemEventData &data) { world->Log().push_back(name + "=" + std::to_string(data.value)); }
    };
    std::vector<boost::shared_ptr<Listener> > listeners;
};

inline Properties Bag(const std::string &name, float x, float y, float w, float h) {
    Properties p;
    p.Set("name", name);
    p.Set<float>("x", x);
    p.Set<float>("y", y);
    p.Set<float>("w", w);
    p.Set<float>("h", h);
    return p;
}

// One touch list of single-phase points.
inline UIClickData Touches(std::initializer_list<ClickData> points) {
    return UIClickData(std::vector<ClickData>(points));
}
inline ClickData At(float x, float y, int phase) { return ClickData(Vector2(x, y), phase); }

}  // namespace widgetkit
