/*
 * Both cheats make their changes first and write the progress out last, so one write carries them
 * all.
 */
#include "code/game/save/Cheats.h"

#include "code/game/save/LevelRecords.h"
#include "code/game/save/ProgressStore.h"
#include "code/game/save/UnlockRules.h"

void YouAreADirtyCheater() {
    SetCampaignUnlocked(true);
    WriteProgressOut();
}

void WhyDoYouHateYourselfSoMuch() {
    SetCampaignUnlocked(false);
    EraseCampaignRecords();
    WriteProgressOut();
}
