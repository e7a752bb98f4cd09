#pragma once
#include <boost/weak_ptr.hpp>

#include "Engine/Event.h"
#include "Engine/SystemEvents.h"
#include "code/game/ui/MenuHandler.h"

class UIElement;
namespace Challenge {
class Challenge;
}

// One challenge in full, chosen in the challenge list: its picture, title,
// description and pass mark. Play starts it (dimmed while its level is
// locked); Back returns to the list.
class ChallengeDetailsHandler : public EventClient<SystemEventData>, public MenuHandler {
public:
    ChallengeDetailsHandler();
    ~ChallengeDetailsHandler() override;

    void Initialize() override;
    void Show(int index, const Challenge::Challenge *challenge);
    void Hide();

    void OnBack(SystemEventData &);
    void OnPlay(SystemEventData &);

    boost::weak_ptr<UIElement> detailsWindow;
    int challengeIndex = -1;
};
