#pragma once
#include <boost/weak_ptr.hpp>
#include <string>
#include <vector>

#include "Engine/Event.h"
#include "Engine/SystemEvents.h"
#include "code/game/ui/LevelRecordWidgets.h"
#include "code/game/ui/MenuHandler.h"

class UIElement;

// The front end's free-play view: one campaign level at a time with its
// picture, title and best result; previous and next wrap round the
// campaign, and choosing an unlocked level opens the difficulty view for it.
// A locked level is shown with its picture dimmed under the lock.
class LoadMenuHandler : public EventClient<SystemEventData>, public MenuHandler {
public:
    // The four click events, in the order they are added and subscribed.
    static const char *const kEvents[4];

    LoadMenuHandler();
    ~LoadMenuHandler() override;
    LoadMenuHandler(const LoadMenuHandler &) = delete;
    LoadMenuHandler &operator=(const LoadMenuHandler &) = delete;

    // Looks the level's widgets up and refreshes; the level shown stays.
    void Initialize() override;
    void Shutdown() override;
    void UpdateScreen();

    void OnClickLoadMenu_LoadGame(SystemEventData &);
    void OnClickLoadMenu_NextMap(SystemEventData &);
    void OnClickLoadMenu_PrevMap(SystemEventData &);
    void OnClickLoadMenu_Back(SystemEventData &);

    // The campaign level by place ("level1" for index 0) and the sky it loads
    // with; empty off the campaign.
    static std::string GetScriptLevelNameForIndex(int index);
    static std::string GetScriptSkyboxNameForIndex(int index);

    // One a campaign level, in its order.
    std::vector<boost::weak_ptr<UIElement>> thumbnails;
    int currentLevel = 0;
    boost::weak_ptr<UIElement> titleText;
    LevelRecordWidgets record;
    boost::weak_ptr<UIElement> lockOverlay;
    boost::weak_ptr<UIElement> playButton;
};
