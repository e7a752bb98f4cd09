#pragma once

// A countdown in seconds on the game clock, so it stands still while the game
// is paused. A new timer counts as expired.
class GameTimer {
public:
    GameTimer() : mTotalTime(0.0), mExpiryTime(0.0) {}

    // Starts (or restarts) a countdown of seconds from now.
    void StartCountdownSec(double seconds);
    bool IsExpired() const;
    void ForceExpire();
    // Seconds left, never below 0.
    double GetRemainingTime() const;
    // The share of the countdown left: 1 at the start, 0 at the end.
    double GetRemainingTimeFrac() const;
    double GetTotalTime() const { return mTotalTime; }

    // The game clock in seconds (0 without a game module).
    static double Now();

private:
    double mTotalTime;
    double mExpiryTime;
};
