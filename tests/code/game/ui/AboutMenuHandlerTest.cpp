/*
 * Drives the about view of a loaded front end, by touching widgets by name or sending the messages
 * directly, and checks three things: which widgets show, what the menu handler counts, and what
 * reaches the outside. The fixture puts a recording URL opener and a settings store of its own in
 * place before the front end comes up, and undoes this after it goes down. Tests load the front
 * end first and open the view next, since opening is what resets the pages and the tap count.
 */
#include "code/game/ui/AboutMenuHandler.h"

#include <vector>

#include "FrontEndKit.h"
#include "Target/desktop/DesktopUrl.h"
#include "Target/desktop/UserDefaults.h"
#include "code/game/save/Cheats.h"

namespace {

using frontend::FrontEndTest;

// Keeps the addresses instead of opening a browser.
class KeptUrls : public DesktopUrlOpener {
public:
    void Open(const std::string &address) override { opened.push_back(address); }
    // Grows through a whole test in opening order, so the tests check its size as well as the
    // entry they expect.
    std::vector<std::string> opened;
};

// Every difficulty is open in this build, so the unlock shows in the store.
bool EliteUnlocked() { return UserDefaults::Standard().GetBool("DifficultyeliteUnlocked"); }

// The order matters: an index here is compared with the handler's helpPage, so the entries must
// follow the handler's own page order.
const char *const kHelpPages[] = {"HelpWindowTilt", "HelpWindowCalibrate", "HelpWindowHud", "HelpWindowHud2",
                                  "HelpWindowFreePlay"};
const char *const kCreditsPages[] = {"TextCreditsInfo", "TextCreditsInfo2", "TextCreditsInfo3"};

class AboutMenuTest : public FrontEndTest {
protected:
    void SetUp() override {
        // The unlocks go to a store of this test's own.
        UserDefaults::Standard().Open(std::string());
        previous = SetDesktopUrlOpener(&urls);
        FrontEndTest::SetUp();
    }
    // Runs in the reverse order of SetUp: the front end goes down while the recording opener is
    // still installed, and the previous opener is put back before urls is destroyed with the
    // fixture.
    void TearDown() override {
        FrontEndTest::TearDown();
        SetDesktopUrlOpener(previous);
        UserDefaults::Standard().Open(std::string());
    }

    void OpenAbout() {
        Touch("MainMenu_button_about_01");
        // A failed ASSERT leaves only this helper, so the calling test still runs on with the view
        // closed.
        ASSERT_TRUE(Visible("AboutMenu"));
    }
    // The one page of the list that shows, or -1 when not exactly one does.
    template <size_t N>
    int ShownPage(const char *const (&pages)[N]) {
        int shown = -1;
        for (size_t i = 0; i < N; ++i) {
            if (!Visible(pages[i])) continue;
            // A second visible page makes the answer -1: with pages 2 and 4 showing, shown is 2
            // when the loop reaches 4.
            if (shown >= 0) return -1;
            shown = int(i);
        }
        return shown;
    }
    bool PanelAlone() {
        return Visible("AboutMenuButtons") && !Visible("LegalWindow") && !Visible("HelpWindow") &&
               !Visible("CreditsWindow") && !Visible("OtherGamesWindow");
    }

    KeptUrls urls;
    DesktopUrlOpener *previous = nullptr;
};

TEST_F(AboutMenuTest, EachOpeningStartsAtThePanelWithTheFirstPagesAndNoTaps) {
    LoadFrontEnd();
    AboutMenuHandler &about = game->GetFrontEnd().GetMenus().GetAboutMenu();
    OpenAbout();
    EXPECT_FALSE(Visible("MainMenu_Logo"));
    EXPECT_TRUE(PanelAlone());
    EXPECT_EQ(ShownPage(kHelpPages), 0);
    EXPECT_EQ(ShownPage(kCreditsPages), 0);

    Touch("AboutMenu_button_help");
    EXPECT_TRUE(Visible("HelpWindow"));
    EXPECT_FALSE(Visible("AboutMenuButtons"));
    // Two steps forward from page 0 give 2, while the credits are turned by message without their
    // window open. The three counters end up with nonzero values, so the reset below can be seen.
    Touch("HelpWindow_next");
    Touch("HelpWindow_next");
    Send("CreditsWindowSwitchForward");
    Send("OnTapBuildVersion");
    EXPECT_EQ(about.helpPage, 2);
    EXPECT_EQ(about.creditsPage, 1);
    EXPECT_EQ(about.versionTaps, 1);

    // Back leaves the view as it is; reopening starts over.
    Send("ABack");
    EXPECT_FALSE(Visible("AboutMenu"));
    EXPECT_TRUE(AtRoot());
    // The help window still reports visible after the view has closed, so it is the next opening
    // that has to restore the panel.
    EXPECT_TRUE(Visible("HelpWindow"));
    OpenAbout();
    EXPECT_TRUE(PanelAlone());
    EXPECT_EQ(about.helpPage, 0);
    EXPECT_EQ(about.creditsPage, 0);
    EXPECT_EQ(about.versionTaps, 0);
    EXPECT_EQ(ShownPage(kHelpPages), 0);
    EXPECT_EQ(ShownPage(kCreditsPages), 0);
}

TEST_F(AboutMenuTest, WindowsTakeThePanelsPlaceAndGiveItBack) {
    LoadFrontEnd();
    OpenAbout();
    // The support button is not listed because it brings up the same OtherGamesWindow; the test of
    // the pending page covers it.
    const struct {
        const char *open, *window, *back;
    } windows[] = {{"AboutMenu_button_legal", "LegalWindow", "LegalWindow_back"},
                   {"AboutMenu_button_help", "HelpWindow", "HelpWindow_back"},
                   {"AboutMenu_button_credits", "CreditsWindow", "CreditsWindow_back"},
                   {"AboutMenu_button_other_games", "OtherGamesWindow", "OtherGamesWindow_no"}};
    for (const auto &w : windows) {
        SCOPED_TRACE(w.window);
        Touch(w.open);
        EXPECT_TRUE(Visible(w.window));
        EXPECT_FALSE(Visible("AboutMenuButtons"));
        Touch(w.back);
        EXPECT_TRUE(PanelAlone());
    }
}

// No two widgets of the shown panel or window share a point: each tap
// reaches the button under it.
TEST_F(AboutMenuTest, NoTwoWidgetsOfAViewOverlap) {
    LoadFrontEnd();
    OpenAbout();
    auto expectApart = [this](const char *container) {
        SCOPED_TRACE(container);
        boost::shared_ptr<UIElement> shown = Widget(container);
        ASSERT_TRUE(shown && shown->visible);
        // With fewer than two children the loops would compare nothing and the check would pass
        // without testing anything.
        ASSERT_GE(shown->children.size(), 2u);
        for (size_t i = 0; i < shown->children.size(); ++i) {
            for (size_t j = i + 1; j < shown->children.size(); ++j) {
                const UIElement &a = *shown->children[i], &b = *shown->children[j];
                if (!a.visible || !b.visible) continue;
                // The comparisons are strict, so boxes that only touch are apart: with x ranges 0
                // to 10 and 10 to 20, the test 10 < 10 fails and there is no overlap.
                const bool overlap = a.boundsMin.x < b.boundsMax.x && b.boundsMin.x < a.boundsMax.x &&
                                     a.boundsMin.y < b.boundsMax.y && b.boundsMin.y < a.boundsMax.y;
                EXPECT_FALSE(overlap) << a.name << " and " << b.name;
            }
        }
    };
    expectApart("AboutMenuButtons");
    const struct {
        const char *open, *window, *back;
    } windows[] = {{"AboutMenu_button_legal", "LegalWindow", "LegalWindow_back"},
                   {"AboutMenu_button_help", "HelpWindow", "HelpWindow_back"},
                   {"AboutMenu_button_credits", "CreditsWindow", "CreditsWindow_back"},
                   {"AboutMenu_button_other_games", "OtherGamesWindow", "OtherGamesWindow_no"}};
    for (const auto &w : windows) {
        Touch(w.open);
        Ticks(1);
        expectApart(w.window);
        Touch(w.back);
    }
}

TEST_F(AboutMenuTest, PagesWrapAtBothEnds) {
    LoadFrontEnd();
    AboutMenuHandler &about = game->GetFrontEnd().GetMenus().GetAboutMenu();
    OpenAbout();
    Touch("AboutMenu_button_help");
    // Five steps from page 0 pass through 4 and wrap to 0; the single step back afterwards wraps
    // from 0 to 4.
    const int helpForward[] = {1, 2, 3, 4, 0};
    for (int expected : helpForward) {
        Touch("HelpWindow_next");
        EXPECT_EQ(about.helpPage, expected);
        EXPECT_EQ(ShownPage(kHelpPages), expected);
    }
    Touch("HelpWindow_prev");
    EXPECT_EQ(ShownPage(kHelpPages), 4);
    Touch("HelpWindow_back");

    Touch("AboutMenu_button_credits");
    const int creditsForward[] = {1, 2, 0};
    for (int expected : creditsForward) {
        Touch("CreditsWindow_next");
        EXPECT_EQ(ShownPage(kCreditsPages), expected);
    }
    Touch("CreditsWindow_prev");
    EXPECT_EQ(ShownPage(kCreditsPages), 2);
    EXPECT_EQ(about.creditsPage, 2);
}

TEST_F(AboutMenuTest, APageTurnedWhileItsWindowIsClosedShowsWhenItOpens) {
    LoadFrontEnd();
    OpenAbout();
    // Backward from page 0 wraps to 4 while the window is closed. Opening the window must keep
    // that page; only opening the whole view starts over.
    Send("HelpWindowSwitchBackward");
    EXPECT_FALSE(Visible("HelpWindow"));
    Touch("AboutMenu_button_help");
    EXPECT_EQ(ShownPage(kHelpPages), 4);
}

TEST_F(AboutMenuTest, WithAHelpPageMissingTheHelpArrowsChangeNothing) {
    LoadFrontEnd();
    AboutMenuHandler &about = game->GetFrontEnd().GetMenus().GetAboutMenu();
    OpenAbout();
    // Page 2 is not next to page 0 in either direction (those are 1 and 4), so checking just the
    // target page would not stop the arrows. Unblocked, one step forward and two back would go 1,
    // 0, 4 instead of staying at 0.
    about.helpPages[2].reset();
    Touch("AboutMenu_button_help");
    Touch("HelpWindow_next");
    Touch("HelpWindow_prev");
    Touch("HelpWindow_prev");
    EXPECT_EQ(about.helpPage, 0);
    EXPECT_EQ(ShownPage(kHelpPages), 0);
    // The credits do not depend on the help pages.
    Send("CreditsWindowSwitchForward");
    EXPECT_EQ(about.creditsPage, 1);
}

TEST_F(AboutMenuTest, ConfirmingOpensThePendingPageAndLeavesTheQuestionUp) {
    LoadFrontEnd();
    OpenAbout();
    Touch("AboutMenu_button_other_games");
    EXPECT_TRUE(Visible("OtherGamesWindow"));
    EXPECT_TRUE(urls.opened.empty());
    Touch("OtherGamesWindow_yes");
    ASSERT_EQ(urls.opened.size(), 1u);
    EXPECT_EQ(urls.opened[0], AboutMenuHandler::kOtherGamesUrl);
    // Confirming does not close the window; it takes the no button to bring the panel back.
    EXPECT_TRUE(Visible("OtherGamesWindow"));
    EXPECT_FALSE(Visible("AboutMenuButtons"));
    Touch("OtherGamesWindow_no");
    EXPECT_TRUE(PanelAlone());

    // Both questions share one window and one yes button, so the address opened depends on which
    // panel button was touched last.
    Touch("AboutMenu_button_support");
    Touch("OtherGamesWindow_yes");
    ASSERT_EQ(urls.opened.size(), 2u);
    EXPECT_EQ(urls.opened[1], AboutMenuHandler::kSupportUrl);
    EXPECT_TRUE(Visible("OtherGamesWindow"));
    // If the two addresses were equal, the checks above could not tell which page had been
    // pending.
    EXPECT_NE(std::string(AboutMenuHandler::kOtherGamesUrl), AboutMenuHandler::kSupportUrl);

    // Only the two known pages are ever opened.
    game->GetFrontEnd().GetMenus().GetAboutMenu().pendingPage = 2;
    Send("ExitOtherYes");
    EXPECT_EQ(urls.opened.size(), 2u);
}

TEST_F(AboutMenuTest, TheThresholdTapUnlocksOnceWithItsSound) {
    LoadFrontEnd();
    OpenAbout();
    const int threshold = AboutMenuHandler::kUnlockTaps;
    // A threshold of 1 would leave the loop below without a single tap, and the locked state would
    // go untested.
    ASSERT_GT(threshold, 1);
    for (int i = 1; i < threshold; ++i) Touch("BuildVersion");
    EXPECT_FALSE(EliteUnlocked());
    EXPECT_FALSE(UserDefaults::Standard().HasKey("UnlockDataForlevel8"));
    EXPECT_EQ(sound->Count("UI/SelectElite"), 0);
    // A hidden unlock: the sound is all that tells of it, nothing more shows.
    const auto shownNames = [&] {
        std::vector<std::string> names;
        for (const ShownText &t : ShownTexts()) names.push_back(t.name + ": " + t.text);
        return names;
    };
    const std::vector<std::string> before = shownNames();
    // Two empty lists would compare equal, so the later comparison means something only if texts
    // are showing now.
    ASSERT_FALSE(before.empty());

    Touch("BuildVersion");
    EXPECT_EQ(sound->Count("UI/SelectElite"), 1);
    EXPECT_EQ(shownNames(), before);
    EXPECT_TRUE(UserDefaults::Standard().GetBool("DifficultyveteranUnlocked"));
    EXPECT_TRUE(EliteUnlocked());
    EXPECT_TRUE(UserDefaults::Standard().HasKey("UnlockDataForlevel8"));

    // Further taps only count; the relock below stays.
    WhyDoYouHateYourselfSoMuch();
    // One tap more than the threshold, so that an unlock repeating at each multiple would be
    // caught: with a threshold of 5 these are taps 6 to 11, which pass 10.
    for (int i = 0; i < threshold + 1; ++i) Touch("BuildVersion");
    EXPECT_EQ(sound->Count("UI/SelectElite"), 1);
    EXPECT_FALSE(EliteUnlocked());

    // Reopening the view counts from nothing again.
    Send("ABack");
    OpenAbout();
    for (int i = 0; i < threshold; ++i) Touch("BuildVersion");
    // The sound count runs over the whole test, so 2 means exactly one more unlock since the
    // reopening.
    EXPECT_EQ(sound->Count("UI/SelectElite"), 2);
    EXPECT_TRUE(EliteUnlocked());
}

}  // namespace
