// The front end's challenge list paged through headless: Challenges on the
// main menu opens the list at its first page, and the down arrow turns to
// each further page of four (the last shows the list's last four); every
// page looks as recorded
// (tests/data/e2e/challenges_page<N>.png). Only those frames are drawn.
#include <gtest/gtest.h>

#include <string>

#include "Target/desktop/ShellSignals.h"
#include "code/game/TolvaneGame.h"
#include "code/game/challenge/ChallengeManager.h"
#include "kit/EndToEnd.h"
#include "kit/LevelPlay.h"

namespace {

const int kRowsPerPage = 4;
// The list is opened at this pass and each page is shown this many passes.
const int kOpenPass = 40;
const int kPagePasses = 30;

TEST(ChallengeListPagesEndToEnd, EveryPageOfTheListLooksAsRecorded) {
    testkit::Recording rec;
    rec.passes = kOpenPass + kPagePasses * 12;
    rec.drawEvery = testkit::kOnlyCaptures;
    rec.sway = false;
    rec.window = true;
    int pages = 0, lastPass = -1;
    bool opened = false;
    const std::vector<HeadlessFrame> frames = testkit::PlayLooking(rec, [&](ShellHeadless &shell, int pass) {
        TolvaneGame *game = testkit::Game();
        if (!game) return;
        if (pass == kOpenPass - 10 && game->GetFrontEnd().GetLevelName() == "mainmenu")
            opened = testkit::TapWidget(shell, *game, "MainMenu_button_challenge_01", pass);
        // Once open, every page is planned: a turn, then its frame.
        if (pass == kOpenPass && opened && game->GetProgress().GetChallengeManager()) {
            const int total = game->GetProgress().GetChallengeManager()->GetNumTotal();
            pages = (total + kRowsPerPage - 1) / kRowsPerPage;
            for (int page = 0; page < pages; ++page) {
                const int shown = kOpenPass + kPagePasses * page;
                if (page > 0) testkit::TapWidget(shell, *game, "challenge_down_arrow", shown - kPagePasses / 2);
                shell.CaptureFrame(shown + kPagePasses / 2);
                lastPass = shown + kPagePasses / 2;
            }
        }
        if (lastPass >= 0 && pass > lastPass) RequestShellTermination(true);
    });
    ASSERT_TRUE(opened) << "no Challenges button on the main menu";
    ASSERT_GE(pages, 1) << "the challenge list is empty";
    ASSERT_EQ(frames.size(), size_t(pages));
    for (int page = 0; page < pages; ++page)
        testkit::ExpectLikeReference(frames[size_t(page)], "challenges_page" + std::to_string(page + 1));
    // Each turn shows other rows.
    for (int page = 1; page < pages; ++page)
        EXPECT_GT(testkit::DifferentShare(frames[size_t(page - 1)], frames[size_t(page)], 12), 0.005) << page;
}

}  // namespace
