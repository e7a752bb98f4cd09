/*
 * Tests how a text box turns text into glyph quads, reveals them tick by tick, draws them and
 * limits what it keeps, and how the centre print shows and hides itself. Generated fonts with
 * fixed glyph sizes are written to temporary files, so expected positions are simple sums. A test
 * that needs a font registers it before making the box that names it. Text mostly goes in by
 * message, and results are read from the glyph count, the vertices, the revealed count and the
 * game event "Tap".
 */
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "Engine/ScriptLedger.h"
#include "Engine/UICenterPrint.h"
#include "Engine/UIFontElement.h"
#include "Engine/UITextBox.h"
#include "Engine/UIWindow.h"
#include "System/SystemModuleFile.h"
#include "WidgetKit.h"
#include "formats/FontWriter.h"
#include "kit/DebugCapture.h"
#include "kit/GameDouble.h"
#include "kit/GlKit.h"
#include "kit/LogCapture.h"
#include "kit/TempDir.h"

using namespace testkit;
using namespace widgetkit;

namespace {

// Counts the game event "Tap".
struct TapCounter {
    int taps = 0;
    void On(Properties &) { ++taps; }
};

// Adds a widget world and a stand-alone game to the GL fixture. The base SetUp runs first because
// the rest relies on what it prepares, and the base TearDown runs last, after the global file
// pointer is back in place.
class TextBoxTest : public GlFixture {
protected:
    void SetUp() override {
        GlFixture::SetUp();
        // The pointer is global and outlives this test, so it is kept here for TearDown to
        // restore.
        savedFile = gFile;
        gFile.reset();  // font file names below are full paths
        gApplication->GetActiveModule()->SetWidgetHost(&game);
        game.AddEvent("Tap");
        // The delegate refers to the fixture's counter by address, so a raised "Tap" changes the
        // very object the tests read.
        Event<Properties>::Handler h = fastdelegate::MakeDelegate(&tapCounter, &TapCounter::On);
        EventHost<Properties>::EventPtr tap;
        game.GetEvent("Tap", tap);
        tap->Subscribe(h);
    }
    void TearDown() override {
        gFile = savedFile;
        GlFixture::TearDown();
    }
    // Files a font under name made from image.
    void AddFont(const std::string &name, const formats::FontImage &image) {
        // The lambda is called on the spot and copies the font's bytes into a string; Write
        // returns the path that the font is then loaded from.
        const std::string path = dir.Write(name + ".tvfnt", [&] {
            formats::Bytes b = formats::FontFile(image);
            return std::string(b.begin(), b.end());
        }());
        Properties p;
        p.Set("name", name);
        p.Set("classname", "UIFont");
        p.Set("filename", path);
        boost::shared_ptr<UIFontElement> font;
        // A failed ASSERT returns from this helper only; the calling test carries on.
        ASSERT_TRUE(world.Resources().CreateResource(font, p));
        ASSERT_TRUE(font->IsLoaded());
    }
    // T selects both the classname and the returned type. The counter gives each box a name of its
    // own, so a test can hold several in one world. The final cast gives null if the widget made
    // is not a T.
    template <class T = UITextBox>
    boost::shared_ptr<T> Box(const std::string &font, float w, float h, const char *alignment = nullptr,
                             bool animated = false, float speed = 1.0f) {
        Properties p = Bag("box" + std::to_string(++made), 0, 0, w, h);
        p.Set("classname", std::is_same<T, UICenterPrint>::value ? "UICenterPrint" : "UITextBox");
        p.Set("font", font);
        if (alignment) p.Set("alignment", alignment);
        p.Set("animated", animated);
        p.Set<float>("speed", speed);
        boost::shared_ptr<UIElement> e;
        world.Resources().CreateResource(e, p);
        return boost::dynamic_pointer_cast<T>(e);
    }
    // Takes the message route rather than the "text" property at creation, and accepts any
    // element, including one whose class does not know the message.
    void SetText(UIElement &box, const std::string &text) {
        Properties p;
        p.Set("text", text);
        box.RecvMessage("SetText", p);
    }
    // x of glyph g's top-left and bottom-right corners, and its top.
    float Left(const UITextBox &b, unsigned g) { return b.GetVertices()[g * 4].x; }
    // A glyph owns four consecutive vertices, the first its top-left and the last its
    // bottom-right: glyph 2 has 8 to 11, so its left edge is read from 8 and its right edge from
    // 11.
    float Right(const UITextBox &b, unsigned g) { return b.GetVertices()[g * 4 + 3].x; }
    float Top(const UITextBox &b, unsigned g) { return b.GetVertices()[g * 4].y; }
    float Bottom(const UITextBox &b, unsigned g) { return b.GetVertices()[g * 4 + 3].y; }

    boost::shared_ptr<SystemModuleFile> savedFile;
    WidgetWorld world;
    GameDouble game;
    TapCounter tapCounter;
    TempDir dir;
    LogLines lines;
    int made = 0;
};

// Glyphs are 10 wide. "aaaa bbbb" takes nine and ends at 90; "cccc" would run from 100 to 140, so
// it moves down a line. The space before it gets no glyph, which makes 13 glyphs of 14 characters
// and puts the first c at index 9.
TEST_F(TextBoxTest, WrapsAtWordsAndDropsTheBreakingSpace) {
    AddFont("f", formats::SolidFont(32, 126, 0, 10, 0, 12));
    boost::shared_ptr<UITextBox> b = Box("f", 100, 100);
    SetText(*b, "aaaa bbbb cccc");
    ASSERT_EQ(b->GetGlyphCount(), 13u);
    EXPECT_EQ(Left(*b, 0), 0.0f);
    EXPECT_EQ(Right(*b, 8), 90.0f);
    EXPECT_EQ(Top(*b, 8), 0.0f);
    EXPECT_EQ(Left(*b, 9), 0.0f);
    EXPECT_EQ(Top(*b, 9), 12.0f);
    EXPECT_EQ(Bottom(*b, 9), 24.0f);
    EXPECT_EQ(Right(*b, 12), 40.0f);
    // A word wider than the box breaks at the glyph that crosses the edge.
    SetText(*b, "aaaaaaaaaaaa");
    // Ten glyphs end exactly at the box's width of 100; touching the edge is not crossing it, so
    // the eleventh is the first to wrap.
    EXPECT_EQ(Right(*b, 9), 100.0f);
    EXPECT_EQ(Left(*b, 10), 0.0f);
    EXPECT_EQ(Top(*b, 10), 12.0f);
}

TEST_F(TextBoxTest, PunctuationAfterAWordCountsEightMore) {
    formats::FontImage font = formats::SolidFont(32, 126, 0, 5, 0, 10);
    // The glyph table starts at character 32, the font's first, hence the subtraction.
    font.glyphs['x' - 32].body = 2;
    font.glyphs['.' - 32].body = 2;
    font.glyphs['!' - 32].body = 2;
    AddFont("f", font);
    boost::shared_ptr<UITextBox> b = Box("f", 100, 100);
    // The second word's last letter ends at 95.
    const std::string words = "aaaaaaaaa aaaaaaaaa";
    for (const char *tail : {".", "!", "x"}) {
        SetText(*b, words + tail);
        // The tail itself ends at 97, inside the box. With "." or "!" the extra eight push the sum
        // past 100, so the word wraps and loses its space: 19 glyphs, the word starting at index
        // 9. With "x" it stays: 20 glyphs, the word starting at index 10.
        const bool moves = std::string(tail) != "x";
        ASSERT_GE(b->GetGlyphCount(), 19u) << tail;
        EXPECT_EQ(Top(*b, moves ? 9 : 10), moves ? 10.0f : 0.0f) << tail;
        EXPECT_EQ(b->GetGlyphCount(), moves ? 19u : 20u) << tail;
    }
}

TEST_F(TextBoxTest, LeadingIsDroppedWhereAGlyphStartsALine) {
    AddFont("f", formats::SolidFont(32, 126, 2, 10, 0, 12));
    boost::shared_ptr<UITextBox> b = Box("f", 50, 100);
    SetText(*b, "aaaaaa");
    // The very first glyph keeps its leading of 2; the one that wraps loses it. Pens advance by 12
    // and quads are 12 wide, so the fourth glyph runs from 36 + 2 = 38 to 50 and just fits.
    EXPECT_EQ(Left(*b, 0), 2.0f);
    EXPECT_EQ(Right(*b, 3), 50.0f);
    EXPECT_EQ(Left(*b, 4), 0.0f);
    EXPECT_EQ(Right(*b, 4), 12.0f);
    EXPECT_EQ(Top(*b, 4), 12.0f);
    // The next glyph follows at the pen: 0 + 10 + its leading 2.
    EXPECT_EQ(Left(*b, 5), 12.0f);
}

TEST_F(TextBoxTest, TextBelowTheBoxIsCutAfterTheLineThatOverflows) {
    AddFont("f", formats::SolidFont(32, 126, 0, 10, 0, 12));
    boost::shared_ptr<UITextBox> b = Box("f", 30, 20);
    SetText(*b, "aaaaaaaaa");
    // Line one holds three; the fourth starts line two (bottom 24 > 20) and is
    // written, the fifth stops the layout.
    EXPECT_EQ(b->GetGlyphCount(), 4u);
}

TEST_F(TextBoxTest, AlignedTextStaysOnOneLine) {
    AddFont("f", formats::SolidFont(32, 126, 0, 10, 0, 12));
    boost::shared_ptr<UITextBox> right = Box("f", 100, 100, "right");
    // Drops anything printed while the box was made, so the next check sees the text's own message
    // alone.
    lines.Clear();
    SetText(*right, "ab\ncd");
    EXPECT_EQ(lines.prints, "newline detected in right/center aligned uitextbox '" + right->name +
                                "', this is unsupported!\n");
    // The newline produces no glyph and no line break. Four glyphs of 10 are pushed right as one
    // line, from 60 to 100.
    ASSERT_EQ(right->GetGlyphCount(), 4u);
    EXPECT_EQ(Right(*right, 3), 100.0f);
    EXPECT_EQ(Top(*right, 3), 0.0f);

    boost::shared_ptr<UITextBox> centre = Box("f", 100, 100, "center");
    SetText(*centre, "abcd");
    // Half of the free width goes to the left: (100 - 40) / 2 = 30.
    EXPECT_EQ(Left(*centre, 0), 30.0f);

    lines.Clear();
    boost::shared_ptr<UITextBox> odd = Box("f", 100, 100, "middle");
    EXPECT_EQ(lines.prints, "Unknown text alignment specified: 'middle'\n");
    // An unknown alignment still allows line breaks, as left-aligned text does: the b lands on the
    // second line, at 12.
    SetText(*odd, "a\nb");
    EXPECT_EQ(Top(*odd, 1), 12.0f);
}

TEST_F(TextBoxTest, BytesOutsideTheFontAreSkipped) {
    AddFont("f", formats::SolidFont(32, 126, 0, 10, 0, 12));
    boost::shared_ptr<UITextBox> b = Box("f", 200, 100);
    // The literal is split because a hex escape takes in every hex digit that follows, and b is
    // one. Both bytes lie above 126, the font's last character, and neither moves the pen, so b
    // starts at 10.
    SetText(*b, "a\xc3\xa9" "b");
    ASSERT_EQ(b->GetGlyphCount(), 2u);
    EXPECT_EQ(Left(*b, 1), 10.0f);
}

TEST_F(TextBoxTest, RevealRaisesTapOnlyWhenItEndsByItself) {
    AddFont("f", formats::SolidFont(32, 126, 0, 10, 0, 12));
    // Half a glyph per tick shows ten glyphs after 20 ticks. The box is wide enough to keep them
    // on one line.
    boost::shared_ptr<UITextBox> b = Box("f", 480, 100, nullptr, true, 0.5f);
    SetText(*b, "abcdefghij");
    EXPECT_EQ(b->GetRevealed(), 0u);
    for (int tick = 1; tick <= 20; ++tick) {
        b->Tick();
        EXPECT_EQ(b->GetRevealed(), unsigned(tick / 2)) << tick;
    }
    EXPECT_EQ(tapCounter.taps, 0);
    // The last glyph appears on tick 20, but the event waits for the tick after it.
    b->Tick();  // the 21st
    EXPECT_EQ(tapCounter.taps, 1);
    EXPECT_TRUE(b->IsFinished());
    b->Tick();
    EXPECT_EQ(tapCounter.taps, 1);

    // "Finish" shows everything and silences this reveal.
    SetText(*b, "abcdefghij");
    b->Tick();
    b->RecvMessage("Finish");
    EXPECT_EQ(b->GetRevealed(), 10u);
    for (int i = 0; i < 5; ++i) b->Tick();
    EXPECT_EQ(tapCounter.taps, 1);
    // A "SetText" message clears the silence; "textrate" stays.
    Properties p;
    p.Set("text", "abcd");
    // Two glyphs a tick show all four in two ticks, and the third raises the event.
    p.Set<float>("textrate", 2.0f);
    b->RecvMessage("SetText", p);
    b->Tick();
    EXPECT_EQ(b->GetRevealed(), 2u);
    b->Tick();
    b->Tick();
    EXPECT_EQ(tapCounter.taps, 2);
    // No rate is given here, yet one tick shows two glyphs: the earlier "textrate" has replaced
    // the box's speed of 0.5.
    SetText(*b, "abcdef");
    b->Tick();
    EXPECT_EQ(b->GetRevealed(), 2u);

    // Empty text: finished at once, no "Tap".
    SetText(*b, "");
    EXPECT_TRUE(b->IsFinished());
    b->Tick();
    EXPECT_EQ(tapCounter.taps, 2);
}

TEST_F(TextBoxTest, ZeroSpeedNeverEndsByItself) {
    AddFont("f", formats::SolidFont(32, 126, 0, 10, 0, 12));
    boost::shared_ptr<UITextBox> b = Box("f", 480, 100, nullptr, true, 0.0f);
    SetText(*b, "abc");
    for (int i = 0; i < 100; ++i) b->Tick();
    EXPECT_EQ(b->GetRevealed(), 0u);
    // Finishing is the way out of a reveal that makes no progress, and it raises no "Tap" even on
    // the following tick.
    b->RecvMessage("Finish");
    b->Tick();
    EXPECT_EQ(b->GetRevealed(), 3u);
    EXPECT_EQ(tapCounter.taps, 0);
}

// A step that does not divide the text stops at its last glyph: the draw
// never reads past the laid-out indices, and "Tap" still comes once.
TEST_F(TextBoxTest, ARevealThatOvershootsTheTextStopsAtItsLastGlyph) {
    AddFont("f", formats::SolidFont(32, 126, 0, 10, 0, 12));
    struct Case {
        const char *text;
        float speed;
        // The first tick on which the whole text shows, which is glyphs divided by speed, rounded
        // up: 7 / 0.75 is 9.33, so 10.
        int ticksToReveal;
    };
    // The last rows use steps far beyond the text's length. The largest finite one and infinity
    // fit no integer type, and converting such a float to an integer is undefined in C++, so the
    // limit has to apply before a conversion.
    const Case cases[] = {{"abc", 2.0f, 2},
                          {"abcde", 3.0f, 2},
                          {"abcdefg", 0.75f, 10},
                          {"a", 1.5f, 1},
                          {"abcdefghijk", 1e6f, 1},
                          {"abc", 3.4e38f, 1},
                          {"abcd", std::numeric_limits<float>::infinity(), 1}};
    int taps = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.speed));
        boost::shared_ptr<UITextBox> b = Box("f", 480, 100, nullptr, true, c.speed);
        SetText(*b, c.text);
        const unsigned glyphs = b->GetGlyphCount();
        // At 10 units a glyph the longest text needs 110 of the 480, so nothing wraps or is cut
        // and the counts compare directly.
        ASSERT_EQ(glyphs, strlen(c.text));
        // Three ticks beyond the full reveal leave room for the "Tap" and for a wrongly repeated
        // one.
        for (int tick = 1; tick <= c.ticksToReveal + 3; ++tick) {
            b->Tick();
            ASSERT_LE(b->GetRevealed(), glyphs) << tick;
            // Compares two truths, so it fails when the text is complete too early as well as too
            // late.
            EXPECT_EQ(b->GetRevealed() == glyphs, tick >= c.ticksToReveal) << tick;
            b->Draw();
        }
        EXPECT_TRUE(b->IsFinished());
        // The counter is shared by the cases and not reset, so the expected total grows by one per
        // case.
        EXPECT_EQ(tapCounter.taps, ++taps);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(TextBoxTest, SettingTextShowsTheBoxAndLocalises) {
    AddFont("f", formats::SolidFont(32, 126, 0, 10, 0, 12));
    Properties p = Bag("hidden", 0, 0, 100, 20);
    p.Set("classname", "UITextBox");
    p.Set("font", "f");
    p.Set("visible", false);
    // A text given at creation overrides the hidden state set beside it. A key without a
    // translation is shown as it stands.
    p.Set("text", "NO_SUCH_KEY");
    boost::shared_ptr<UIElement> e;
    world.Resources().CreateResource(e, p);
    UITextBox &b = static_cast<UITextBox &>(*e);
    EXPECT_TRUE(b.visible);
    EXPECT_EQ(b.GetText(), "NO_SUCH_KEY");
    b.visible = false;
    SetText(b, "x");
    EXPECT_TRUE(b.visible);
}

TEST_F(TextBoxTest, FontThatDidNotLoadLaysOutNothing) {
    const std::string path = dir.Write("bad.tvfnt", "TVFT0002 and then nothing much");
    Properties p;
    p.Set("name", "bad");
    p.Set("classname", "UIFont");
    p.Set("filename", path);
    boost::shared_ptr<UIFontElement> font;
    // Creation still hands back a font object although its file cannot be loaded; IsLoaded is what
    // tells the two apart.
    world.Resources().CreateResource(font, p);
    EXPECT_FALSE(font->IsLoaded());
    boost::shared_ptr<UITextBox> b = Box("bad", 100, 100);
    SetText(*b, "abc");
    EXPECT_EQ(b->GetGlyphCount(), 0u);
    b->Draw();
    // A font name that was never registered must behave like a font that failed to load: no
    // glyphs, and a draw that copes with none.
    boost::shared_ptr<UITextBox> none = Box("nonexistent", 100, 100);
    SetText(*none, "abc");
    EXPECT_EQ(none->GetGlyphCount(), 0u);
    none->Draw();
}

TEST_F(TextBoxTest, LongTextIsCappedAtTheIndexRange) {
    AddFont("f", formats::SolidFont(32, 126, 0, 1, 0, 1));
    // The width keeps all glyphs on one line, so the box's height cannot cut the text before the
    // cap does.
    boost::shared_ptr<UITextBox> b = Box("f", 1e9f, 10);
    SetText(*b, std::string(20000, 'a'));
    // Four vertices a glyph make 16384 * 4 = 65536, as many as a 16-bit index can address.
    EXPECT_EQ(b->GetGlyphCount(), 16384u);
    EXPECT_EQ(Right(*b, 16383), 16384.0f);
    b->Draw();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A box keeps only the text it can show: nothing past the glyph that ends
// its layout below the box. What it keeps (the text, the glyphs' vertices
// and indices) is its share of what the game holds for the scripts; past
// the ledger's cap a longer text is refused with one line and the box keeps
// the text it had (shown all the same, as any text set shows it), while a
// text that needs no more is still taken.
TEST_F(TextBoxTest, ABoxKeepsOnlyWhatItCanShowWithinTheLedgersCap) {
    AddFont("f", formats::SolidFont(32, 126, 0, 10, 0, 12));
    ScriptLedger::NewLevel();
    // Two lines of ten glyphs; the glyph that starts a third line is still
    // laid out, the next one stops the layout.
    boost::shared_ptr<UITextBox> small = Box("f", 100, 24);
    // Read after the box exists, so the difference below covers what its text adds and not the box
    // itself.
    const size_t before = ScriptLedger::Held();
    SetText(*small, std::string(65000, 'a'));
    EXPECT_EQ(small->GetGlyphCount(), 21u);
    EXPECT_EQ(small->GetText(), std::string(21, 'a'));
    // Far less than the 65000 characters passed in, which shows that the cut text is not kept. The
    // subtraction is unsigned, so a total below the baseline would wrap round and fail too.
    EXPECT_LT(ScriptLedger::Held() - before, size_t(4096));

    boost::shared_ptr<UITextBox> wide = Box("f", 1e9f, 100);
    SetText(*wide, "short");
    {
        ScriptLedger::Share filler;
        // Fills the ledger exactly to its cap, so any growth at all is refused. The share lives in
        // this block, and the long text after the block is accepted once it is gone.
        filler.Force(ScriptLedger::kCap - ScriptLedger::Held());
        testkit::LogCapture log;
        // Hidden before each attempt, so the later check shows that a refused text makes the box
        // visible just as an accepted one does.
        wide->visible = false;
        SetText(*wide, std::string(16384, 'b'));
        EXPECT_EQ(wide->GetText(), "short");
        EXPECT_TRUE(wide->visible);
        EXPECT_EQ(wide->GetGlyphCount(), 5u);
        EXPECT_EQ(log.out, "LUA ERROR: a text box's text: the game would hold more than 64 MB for the scripts; refused "
                           "(and further ones like it, silently)\n");
        wide->visible = false;
        // Four characters replace five, so the box needs no more than it holds and the full ledger
        // does not matter.
        SetText(*wide, "tiny");
        EXPECT_EQ(wide->GetText(), "tiny");
        EXPECT_TRUE(wide->visible);
    }
    // With room again the text is taken, but cut to the glyph cap, one character for each glyph.
    SetText(*wide, std::string(65000, 'b'));
    EXPECT_EQ(wide->GetGlyphCount(), 16384u);
    EXPECT_EQ(wide->GetText().size(), 16384u);
}

TEST_F(TextBoxTest, DrawsTextWithItsShadow) {
    AddFont("f", formats::SolidFont(32, 126, 0, 10, 0, 12));
    Properties p = Bag("drawn", 100, 100, 200, 50);
    p.Set("classname", "UITextBox");
    p.Set("font", "f");
    p.Set("text", "A");
    boost::shared_ptr<UIElement> e;
    world.Resources().CreateResource(e, p);
    // Mid-grey differs from both the white glyph and the black shadow, so each of the three can be
    // told apart.
    ClearForScreenPoints(0.5f, 0.5f, 0.5f);
    e->Draw();
    glFinish();
    // Screen points from the top; PixelAt counts from the bottom.
    auto at = [&](int x, int y) { return PixelAt(x, mHeight - 1 - y); };
    EXPECT_TRUE(NearColour(at(105, 105), Rgba(255, 255, 255))) << std::hex << at(105, 105);
    // Past the glyph's right and bottom edges only the shadow lies.
    EXPECT_TRUE(NearColour(at(110, 112), Rgba(0, 0, 0))) << std::hex << at(110, 112);
    // Below the glyph at its left edge there is only background, which shows that the shadow is
    // shifted right as well as down.
    EXPECT_TRUE(NearColour(at(100, 112), Rgba(128, 128, 128))) << std::hex << at(100, 112);
    EXPECT_TRUE(NearColour(at(120, 120), Rgba(128, 128, 128))) << std::hex << at(120, 120);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(TextBoxTest, CentrePrintShowsAndHidesItself) {
    AddFont("f", formats::SolidFont(32, 126, 0, 10, 0, 12));
    struct Case {
        float fade;
        // Roughly thirty ticks for each unit of fade, but not an exact multiple: 3.0 takes 91
        // rather than 90, and 0.5 takes 16 rather than 15.
        int hiddenOnTick;  // 0: never
    };
    for (Case c : {Case{3.0f, 91}, Case{1.0f, 30}, Case{0.5f, 16}, Case{0.0f, 0}}) {
        Properties p = Bag("cp" + std::to_string(++made), 0, 0, 100, 20);
        p.Set("classname", "UICenterPrint");
        p.Set("font", "f");
        // The box asks for left-aligned, animated text; the print overrides both, as the checks on
        // the revealed count and the left edge show.
        p.Set("alignment", "left");
        p.Set("animated", true);
        p.Set<float>("fade", c.fade);
        boost::shared_ptr<UIElement> e;
        world.Resources().CreateResource(e, p);
        UICenterPrint &cp = static_cast<UICenterPrint &>(*e);
        Properties print;
        print.Set("text", "abcd");
        cp.RecvMessage("Print", print);
        EXPECT_TRUE(cp.visible);
        EXPECT_EQ(cp.GetRevealed(), 4u);      // not animated
        EXPECT_EQ(Left(cp, 0), 30.0f);        // centred
        // Stays 0 if the print is still visible after 200 ticks, which is what a fade of 0
        // expects.
        int hidden = 0;
        for (int tick = 1; tick <= 200 && !hidden; ++tick) {
            cp.Tick();
            if (!cp.visible) hidden = tick;
        }
        EXPECT_EQ(hidden, c.hiddenOnTick) << c.fade;
        // Without "text" the earlier text comes back for a full lifetime.
        cp.RecvMessage("Print");
        EXPECT_TRUE(cp.visible);
        // The alpha slot carries the lifetime, so it can exceed 1: right after a print it equals
        // the fade in full.
        EXPECT_EQ(cp.color[3], c.fade);
        EXPECT_EQ(cp.GetText(), "abcd");
        // A print's own fade holds for that print only: a line to be read
        // stays longer; what no fade can be is left at the box's.
        const struct {
            // Negative values are raised to 0 and large ones lowered to 60, while NaN and infinity
            // fall back to the box's fade. NaN needs a test of its own, since ordered comparisons
            // with it are false.
            float asked, shown;
        } own[] = {{5.0f, 5.0f}, {-1.0f, 0.0f}, {1e9f, 60.0f}, {std::nanf(""), c.fade}, {INFINITY, c.fade}};
        for (const auto &o : own) {
            Properties longer;
            longer.Set<float>("fade", o.asked);
            cp.RecvMessage("Print", longer);
            EXPECT_EQ(cp.color[3], o.shown) << o.asked;
        }
        // Printing without a fade after the overrides proves that none of them was stored in the
        // box.
        cp.RecvMessage("Print");
        EXPECT_EQ(cp.color[3], c.fade);
    }
    // The box was set to animate, yet no print in any case raised the event.
    EXPECT_EQ(tapCounter.taps, 0);
}

TEST_F(TextBoxTest, TheTickPulsesButNeitherFadesNorJigglesNorTicksChildren) {
    AddFont("f", formats::SolidFont(32, 126, 0, 10, 0, 12));
    Properties p = Bag("pulsing", 0, 0, 100, 20);
    p.Set("classname", "UITextBox");
    p.Set("font", std::string("f"));
    p.Set<float>("r", 0.8f);
    p.Set("voob", true);
    p.Set("jiggle", true);
    boost::shared_ptr<UIElement> e;
    world.Resources().CreateResource(e, p);
    ASSERT_TRUE(e);
    Properties cp = Bag("child", 0, 0, 10, 10);
    cp.Set("voob", true);
    cp.Set<float>("r", 0.8f);
    // Built directly rather than through the resource manager; its pulse is switched on so that a
    // tick reaching it would leave a trace.
    boost::shared_ptr<UIElement> child(new UIElement(cp));
    ASSERT_TRUE(e->AddChild(child));
    // Two pulses a second: four ticks in, r has left its base.
    for (int i = 0; i < 4; ++i) e->Tick();
    EXPECT_GT(e->voobTime, 0.0);
    EXPECT_NE(e->color[0], 0.8f);
    // Jiggle is switched on as well, so a time still at zero means the box's tick passed it over.
    EXPECT_EQ(e->jiggleTime, 0.0);
    EXPECT_EQ(e->jiggleOffset.x, 0.0f);
    EXPECT_EQ(child->voobTime, 0.0);
    EXPECT_EQ(child->color[0], 0.8f);

    // "FadeIn" only shows the box at its current alpha.
    e->visible = false;
    Properties fade;
    fade.Set<float>("time", 1.0f);
    e->RecvMessage("FadeIn", fade);
    EXPECT_TRUE(e->visible);
    for (int i = 0; i < 40; ++i) e->Tick();
    EXPECT_EQ(e->color[3], 1.0f);
    EXPECT_EQ(child->color[3], 1.0f);
}

TEST_F(TextBoxTest, WindowsHaveNoSetText) {
    Properties p = Bag("win", 0, 0, 100, 60);
    p.Set("classname", "UIWindow");
    boost::shared_ptr<UIElement> e;
    world.Resources().CreateResource(e, p);
    // Starts after the window is made, so it holds only what the message causes.
    DebugCapture capture;
    SetText(*e, "HELLO");
    EXPECT_EQ(capture.Errors(), "ERROR: MessageClient::RecvMessage: Unknown message SetText\n");
}

}  // namespace
