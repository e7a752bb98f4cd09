#pragma once
#include <boost/weak_ptr.hpp>
#include <cstdint>
#include <functional>
#include <string>

#include "Engine/Event.h"
#include <optional>

#include "Engine/Properties.h"
#include "code/game/hooks/LevelRequest.h"
#include "Engine/SystemEvents.h"
#include "code/game/ui/MenuHandler.h"

class UIElement;

// The front end's difficulty sub-view, opened for a new game by the main
// menu, or for one level by the level select or the bonus maps menu. It
// remembers which of them opened it, selects the checkpoint file the coming
// game uses and hands the load request to the game module, asking first when
// that file already holds a checkpoint.
class DifficultyMenuHandler : public EventClient<SystemEventData>, public MenuHandler {
public:
    enum StartingMapSource : int32_t {
        FromMainMenu = 0,
        FromFreeplay = 1,
        FromMaps = 2,
    };

    // The seven click events, in the order they are added and subscribed.
    static const char *const kEvents[7];

    // lockFrontEnd: run as a load is handed to the game, before it goes (the
    // main menu dims its buttons); may be empty.
    explicit DifficultyMenuHandler(std::function<void()> lockFrontEnd);
    ~DifficultyMenuHandler() override;
    DifficultyMenuHandler(const DifficultyMenuHandler &) = delete;
    DifficultyMenuHandler &operator=(const DifficultyMenuHandler &) = delete;

    // Looks the level's widgets up, then Reset.
    void Initialize() override;
    // The choosing state: confirmation hidden, difficulty buttons shown.
    void Reset();
    // A new game: the campaign's first level on checkpoint file 0, Back
    // closes the view.
    void SetIsFromMainMenu();
    // One level of the level select (file 0) or of the bonus maps (file 1);
    // opens the view through the main menu first.
    void SetStartingMapFromFreeplay(const std::string &map, const std::string &sky);
    void SetStartingMapFromMaps(const std::string &map, const std::string &sky);
    // Stores the names and dims the bars of difficulties the map has locked.
    void SetStartingMap(const std::string &map, const std::string &sky);
    // Loads at once, or keeps the request and asks when the selected file
    // holds a checkpoint.
    void DoConfirmNewGame(const LevelRequest &request);

    void OnDifficultyElite(SystemEventData &);
    void OnDifficultyVeteran(SystemEventData &);
    void OnDifficultyTrooper(SystemEventData &);
    void OnDifficultyCadet(SystemEventData &);
    void OnBack(SystemEventData &);
    void OnConfirmNewGameYes(SystemEventData &);
    void OnConfirmNewGameNo(SystemEventData &);

    boost::weak_ptr<UIElement> trooperBar;
    boost::weak_ptr<UIElement> veteranBar;
    boost::weak_ptr<UIElement> eliteBar;
    boost::weak_ptr<UIElement> selectionButtons;
    boost::weak_ptr<UIElement> confirmWindow;
    std::optional<LevelRequest> pendingRequest;
    std::string startingMap;
    std::string startingSky;
    StartingMapSource startingMapSource = FromMainMenu;

private:
    std::function<void()> lockFrontEnd;

    void ChooseDifficulty(const char *tag);
    // Dims each bar whose difficulty may not be chosen now.
    void DimLockedBars();
    bool CanSelect(const std::string &tag) const;
    bool HasConfirmWidgets() const;
    void ShowConfirmation(bool confirming);
};
