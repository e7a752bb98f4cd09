#pragma once
#include <boost/shared_ptr.hpp>
#include <string>

class AggregatePlayData;
class UIElement;

namespace Challenge {

// A challenge's eight targets; -1 (or -1.0) means the challenge has none.
// The script decides what reaching them means; the game only shows them.
struct ChallengeTargets {
    int targetScore = -1;
    int targetMultiplier = -1;
    int targetTime = -1;  // seconds
    int targetItemsTaken = -1;
    int targetDamageTaken = -1;
    float targetAccuracy = -1.0f;  // a fraction
    int targetKills = -1;
    int targetSecretsTaken = -1;
};

// The text widget of a running challenge: one line per target the
// challenge has, with the current value beside it, rewritten every tick.
class Hud {
public:
    explicit Hud(boost::shared_ptr<UIElement> element);
    ~Hud();
    Hud(const Hud &) = delete;
    Hud &operator=(const Hud &) = delete;

    void Tick(const ChallengeTargets &targets, const AggregatePlayData *playData, int score, int multiplier);

    boost::shared_ptr<UIElement> element;
    std::string text;
};

}  // namespace Challenge
