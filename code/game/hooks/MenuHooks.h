#pragma once
#include <boost/weak_ptr.hpp>
#include <string>

#include "Engine/Event.h"
#include "Engine/Properties.h"
#include "code/game/hooks/GameHooks.h"

class UIElement;

// What the menus and the HUD need of the front end: pause, the debug menu,
// the help texts, the store their widgets live in and the game's events (the
// world is WorldHooks', the run's progress ProgressHooks', load requests
// LoadHooks'). The game module's front end implements it; the menus find it
// through gGame.
class MenuHooks {
public:
    virtual ~MenuHooks() {}
    virtual void Pause(bool pause) = 0;
    virtual bool IsPaused() const = 0;
    // Whether the pause window may open now: not while the screen fades out
    // toward a cut (the results, another level, a checkpoint) or a load
    // waits, where it would stand dimmed under the fade. When it may, a fade
    // coming in ends at once, so the window opens over the whole picture.
    virtual bool PrepareToPause() = 0;
    virtual bool IsDebugMenuEnabled() const = 0;
    virtual bool ShouldDisplayInGameHelpText() const = 0;
    // A widget of the module's store by name; empty when there is none.
    virtual boost::weak_ptr<UIElement> FindWidget(const std::string &name) = 0;
    // The game's events ("Tap", "FinishedCalibrationTutorial"): one is sent,
    // or the client hears it from now on.
    virtual void SendGameEvent(const char *name) = 0;
    virtual void ListenToGameEvent(EventClient<Properties> &client, const char *name,
                                   EventClient<Properties>::Handler handler) = 0;
};
