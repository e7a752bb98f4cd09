#pragma once
#include <boost/weak_ptr.hpp>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Event.h"
#include "Engine/InputEventHandler.h"
#include "Engine/SystemEvents.h"
#include "code/game/ui/MenuHandler.h"

class UIElement;

// The developers' menu: buttons that load any campaign or test level at
// once and unlock or relock the saved progress. Its window is hidden after
// every level load and nothing shows it again, but its events stay
// subscribed, so one of them sent on the bus is still carried out.
class DebugMenuHandler : public EventClient<SystemEventData>, public InputEventHandler, public MenuHandler {
public:
    // The events besides the campaign levels', in the order they are added
    // to the bus; each campaign level's event follows them once the level
    // list is read.
    static const char *const kEvents[8];
    // A campaign level's event by its place: "DebugLoadLevel1" for index 0.
    static std::string GetLevelEventName(int index);

    DebugMenuHandler();
    ~DebugMenuHandler() override;

    // Looks the window up and hides it. The first time, adds and subscribes
    // one event a campaign level.
    void Initialize() override;
    void Tick() {}
    // The menu never shows in this build.
    bool IsVisible() const { return false; }
    // The window and its debug outlines, while it is visible.
    void Draw();

    void OnClickStart(const EV_ClickStart &event) override;
    void OnClickUpdate(const EV_ClickUpdate &event) override;
    void OnClickEnd(const EV_ClickEnd &event) override;

    void OnToggleDebugMenu(SystemEventData &);
    void OnUnlockAll(SystemEventData &);
    void OnLockAll(SystemEventData &);
    // Campaign level `index` with its sky, at "trooper".
    void OnLoadLevel(int index);
    void OnZooEnemy1(SystemEventData &);
    void OnZooEnemy2(SystemEventData &);
    void OnZooEnemy3(SystemEventData &);
    void OnZooEnemyItems(SystemEventData &);
    void OnDebugLoadDevTest(SystemEventData &);

    boost::weak_ptr<UIElement> window;

private:
    // An event carries nothing but its name, so each level's event is bound
    // to a command that holds the level's place.
    struct LevelCommand {
        DebugMenuHandler *menu;
        int index;
        void Run(SystemEventData &) { menu->OnLoadLevel(index); }
    };

    // Hides the window and asks for the level; a null sky or difficulty
    // leaves that key unset.
    void LoadLevel(const char *map, const char *sky, const char *difficulty);
    void HitTestWindow(const std::vector<ClickData> &clicks);

    void AddLevelCommands();

    // Each is bound to its event by address, so they never move.
    std::vector<std::unique_ptr<LevelCommand>> levelCommands;
    bool levelCommandsAdded = false;
};
