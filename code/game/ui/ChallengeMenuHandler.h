#pragma once
#include <boost/weak_ptr.hpp>
#include <string>
#include <vector>

#include "Engine/Event.h"
#include "Engine/SystemEvents.h"
#include "code/game/ui/MenuHandler.h"

class UIElement;
namespace Challenge {
class Challenge;
}

// The front end's challenge list: four challenges to a page with their
// title, result line, thumbnail, pass mark and lock; the arrows page through
// the list and a row opens its details. The page shown persists for the
// whole run, so the list reopens where the player left it.
class ChallengeMenuHandler : public EventClient<SystemEventData>, public MenuHandler {
public:
    ChallengeMenuHandler();
    ~ChallengeMenuHandler() override;

    void Initialize() override;
    // Refreshes the arrows and the rows at the page last shown.
    void Reset();
    void Show();
    void Hide();

    const Challenge::Challenge *GetChallengeAtIndex(int position) const;
    void ShowChallengesStartingAt(int position);
    void ShowChallengeRow(int row, const Challenge::Challenge *challenge);
    void UpdateUpDownArrowsForIndex(int position);
    void AdjustChallengeIndex(int step);
    void OnDetailsForRow(int row);

    void OnDetails0(SystemEventData &) { OnDetailsForRow(0); }
    void OnDetails1(SystemEventData &) { OnDetailsForRow(1); }
    void OnDetails2(SystemEventData &) { OnDetailsForRow(2); }
    void OnDetails3(SystemEventData &) { OnDetailsForRow(3); }
    void OnPageDown(SystemEventData &) { AdjustChallengeIndex(4); }
    void OnPageUp(SystemEventData &) { AdjustChallengeIndex(-4); }
    void OnBack(SystemEventData &);

    boost::weak_ptr<UIElement> listWindow;
    int challengeIndex = 0;
    std::vector<const Challenge::Challenge *> challenges;
    std::string nameBuffer;

private:
    const std::string &RowName(const char *stem, int row);
};
