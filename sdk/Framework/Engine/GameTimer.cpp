#include "Engine/GameTimer.h"

#include "Engine/GameInterface.h"

double GameTimer::Now() { return gGame ? gGame->GetGameTimeMs() * 0.001 : 0.0; }

void GameTimer::StartCountdownSec(double seconds) {
    mTotalTime = seconds;
    mExpiryTime = Now() + seconds;
}

bool GameTimer::IsExpired() const { return mExpiryTime <= Now(); }

void GameTimer::ForceExpire() { mExpiryTime = Now(); }

double GameTimer::GetRemainingTime() const {
    double left = mExpiryTime - Now();
    return left < 0.0 ? 0.0 : left;
}

double GameTimer::GetRemainingTimeFrac() const {
    // A countdown of no length has nothing left to share out.
    if (!(mTotalTime > 0.0)) return 0.0;
    return GetRemainingTime() / mTotalTime;
}
