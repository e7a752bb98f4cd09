#pragma once
#include <boost/weak_ptr.hpp>

#include "Engine/Event.h"
#include "Engine/SystemEvents.h"

class UIElement;
namespace Challenge {
class Challenge;
}

// One challenge in full, chosen in the challenge list: its picture, title,
// description and pass mark. Play starts it (dimmed while its level is
// locked); Back returns to the list.
class ChallengeDetailsHandler : public EventClient<SystemEventData> {
public:
    ChallengeDetailsHandler();
    ~ChallengeDetailsHandler() override;

    void Initialize();
    void Shutdown() {}
    void Show(int index, const Challenge::Challenge *challenge);
    void Hide();

    void OnBack(SystemEventData &);
    void OnPlay(SystemEventData &);

    boost::weak_ptr<UIElement> detailsWindow;
    int challengeIndex = -1;
};
