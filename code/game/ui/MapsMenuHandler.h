#pragma once
#include <boost/weak_ptr.hpp>

#include "Engine/Event.h"
#include "Engine/SystemEvents.h"
#include "code/game/ui/LevelRecordWidgets.h"
#include "code/game/ui/MenuHandler.h"

class UIElement;

// The front end's bonus maps view: the bonus maps two to a page, each row
// with its picture, title and best result. The pages stop at both ends,
// where their arrow is dimmed; a row's select button opens the difficulty
// view for its map. Bonus maps are never locked.
class MapsMenuHandler : public EventClient<SystemEventData>, public MenuHandler {
public:
    // The widgets of one row.
    struct MapInfoWidgets {
        boost::weak_ptr<UIElement> thumbnail;
        boost::weak_ptr<UIElement> titleText;
        LevelRecordWidgets record;
    };

    // The five click events, in the order they are added and subscribed.
    static const char *const kEvents[5];

    MapsMenuHandler();
    ~MapsMenuHandler() override;
    MapsMenuHandler(const MapsMenuHandler &) = delete;
    MapsMenuHandler &operator=(const MapsMenuHandler &) = delete;

    // Looks the level's widgets up and refreshes; the page shown stays.
    void Initialize() override;
    void UpdateScreen();
    // Fills one row with map mapIndex; past the last map it hides the
    // second row's window.
    void UpdateMapWidgets(const MapInfoWidgets &widgets, int mapIndex);

    bool CanPageUp() const { return page != 0; }
    bool CanPageDown() const { return page + 1 < GetPageCount(); }
    int GetMap1Index() const { return 2 * page; }
    int GetMap2Index() const { return 2 * page + 1; }
    static int GetMapCount();
    static int GetPageCount() { return (GetMapCount() + 1) / 2; }

    void OnMapsMenu_Back(SystemEventData &);
    void OnMapsMenu_PageDown(SystemEventData &);
    void OnMapsMenu_PageUp(SystemEventData &);
    void OnMapsMenu_SelectMap1(SystemEventData &);
    void OnMapsMenu_SelectMap2(SystemEventData &);

    MapInfoWidgets map1Widgets;
    MapInfoWidgets map2Widgets;
    boost::weak_ptr<UIElement> upArrow;
    boost::weak_ptr<UIElement> downArrow;
    int page = 0;

private:
    void SelectMap(int mapIndex);
};
