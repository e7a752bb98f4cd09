/*
 * Shows four consecutive entries from a list of challenge pointers, with challengeIndex as the
 * entry in the top row. Reset fetches the list while it is empty and redraws; the paging events go
 * through AdjustChallengeIndex, which redraws when the index changed. A row's click adds the row
 * to challengeIndex, hides this list and passes the challenge to the details view, whose Back
 * shows the list again.
 */
#include "code/game/ui/ChallengeMenuHandler.h"

#include <algorithm>

#include "Engine/UIElement.h"
#include "Engine/UIFunctions.h"
#include "code/game/challenge/ChallengeManager.h"
#include "code/game/hooks/ProgressHooks.h"
#include "code/game/save/UnlockRules.h"
#include "code/game/ui/ChallengeDetailsHandler.h"
#include "code/game/ui/GameMenus.h"
#include "code/game/ui/MenuHandler.h"

ChallengeMenuHandler::ChallengeMenuHandler() {
    static const MenuEvent<ChallengeMenuHandler> events[] = {
        {"OnChallengeDetails0", &ChallengeMenuHandler::OnDetails0},
        {"OnChallengeDetails1", &ChallengeMenuHandler::OnDetails1},
        {"OnChallengeDetails2", &ChallengeMenuHandler::OnDetails2},
        {"OnChallengeDetails3", &ChallengeMenuHandler::OnDetails3},
        {"OnChallengePageDown", &ChallengeMenuHandler::OnPageDown},
        {"OnChallengePageUp", &ChallengeMenuHandler::OnPageUp},
        {"OnChallengeListBack", &ChallengeMenuHandler::OnBack}};
    AddMenuEvents(*this, events);
}

ChallengeMenuHandler::~ChallengeMenuHandler() {
    nameBuffer.clear();
    challenges.clear();
    listWindow.reset();
}

void ChallengeMenuHandler::Initialize() { listWindow = FindMenuWidget("ChallengesMenu"); }

void ChallengeMenuHandler::Reset() {
    ProgressHooks *progress = CurrentProgressHooks();
    // Once filled, the list is reused on later calls, so the challenges must outlive this menu's
    // use of the pointers. Titles and pass marks are still read from them at each redraw.
    if (challenges.empty() && progress) progress->ListChallenges(challenges);
    UpdateUpDownArrowsForIndex(challengeIndex);
    ShowChallengesStartingAt(challengeIndex);
}

void ChallengeMenuHandler::Show() { SetElementVisible(listWindow, true); }
void ChallengeMenuHandler::Hide() { SetElementVisible(listWindow, false); }

const Challenge::Challenge *ChallengeMenuHandler::GetChallengeAtIndex(int position) const {
    // The callers rely on null outside the list: it hides rows past the end and stops clicks on
    // them.
    if (position < 0 || position >= int(challenges.size())) return nullptr;
    return challenges[size_t(position)];
}

void ChallengeMenuHandler::ShowChallengesStartingAt(int position) {
    for (int r = 0; r < 4; ++r) ShowChallengeRow(r, GetChallengeAtIndex(position + r));
}

// Returns the shared nameBuffer, so a name holds only until the next call. The stem "bar_CH_0"
// with row 0 gives "bar_CH_01".
const std::string &ChallengeMenuHandler::RowName(const char *stem, int row) {
    // Rows count from 0, their widgets' names from 1.
    nameBuffer = stem;
    nameBuffer += char('1' + row);
    return nameBuffer;
}

void ChallengeMenuHandler::ShowChallengeRow(int row, const Challenge::Challenge *challenge) {
    if (row < 0 || row > 3) return;
    if (!challenge) {
        SetElementVisible(RowName("bar_CH_0", row), false);
        return;
    }
    SetElementVisible(RowName("bar_CH_0", row), true);
    SetElementText(RowName("TextCH_Name_0", row), challenge->GetTitle());
    SetElementText(RowName("TextCH_Score_0", row), challenge->GetSubtitle());
    SetElementVisible(RowName("ch_icon_pass_0", row), challenge->IsComplete());
    SetElementVisible(RowName("ch_icon_open_0", row), !challenge->IsComplete());
    SetElementMaterial(RowName("ch_thumbnail_0", row), challenge->GetThumbnailMaterial());
    SetElementVisible(RowName("ch_thumbnail_lock_0", row), !IsFreeplayLevelUnlocked(challenge->GetLevel()));
}

void ChallengeMenuHandler::UpdateUpDownArrowsForIndex(int position) {
    const int n = int(challenges.size());
    // With 10 challenges the down arrow dims at position 6, where rows 6 to 9 end the list.
    SetElementDim("challenge_down_arrow", position + 4 >= n);
    SetElementDim("challenge_up_arrow", position == 0);
}

void ChallengeMenuHandler::AdjustChallengeIndex(int step) {
    const int n = int(challenges.size());
    // The furthest top row that still fills the page: 10 challenges give 6, and 4 or fewer give 0.
    // Paging down from 4 aims for 8 and stops at 6; paging up from there goes to 2 and then 0, so
    // a page need not start at a multiple of four.
    const int last = std::max(0, std::min(n - 4, n - 1));
    int p = challengeIndex + step;
    if (p > last)
        p = last;
    else if (p < 0)
        p = 0;
    const int previous = challengeIndex;
    challengeIndex = p;
    // At either end the clamp can give the old position back, and then the redraw is skipped.
    if (p == previous) return;
    UpdateUpDownArrowsForIndex(p);
    ShowChallengesStartingAt(p);
}

void ChallengeMenuHandler::OnDetailsForRow(int row) {
    // A row without a challenge has its tap target hidden; one reached by
    // another road shows nothing.
    const Challenge::Challenge *chosen = GetChallengeAtIndex(challengeIndex + row);
    if (!chosen) return;
    Hide();
    if (menus) menus->GetChallengeDetails().Show(challengeIndex + row, chosen);
}

void ChallengeMenuHandler::OnBack(SystemEventData &) { SendMenuEvent("OnClickMainMenu_Challenge"); }
